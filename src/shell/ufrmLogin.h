#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

// The first window of the program: the user and password, checked against the accounts of the
// database after the connection step. It ends with Accepted when both were right, with Rejected
// when the operator left.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    // What the window does once its close handling has run.
    enum class CloseAction { Hide, Free, None };

public slots:
    void btnOkClick();
    void btnSairClick();
    // Runs the close handling first; the window stays open when it says so.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool edtUsuarioKeyPress(QKeyEvent* key);
    bool edtSenhaKeyPress(QKeyEvent* key);
    void FormClose(int modalResult, CloseAction& action);
    bool ValidaUsuario();
    bool TrocaSenha(const QString& user, const QString& text);
    void terminateApplication();
    QLabel* lblTitulo;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QToolButton* btnOk;
    QToolButton* btnSair;
};
