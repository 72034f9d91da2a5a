#pragma once

#include "platform/widgets/ScreenFrame.h"

class Connection;
class DbGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QShowEvent;
class TdtmUsuario;

// The users screen (administrators): the list of accounts; below it the login, name and role
// of the user chosen in the list, or of a new one after "Novo"; and the buttons that save,
// reset a password, deactivate or reactivate, and unlock. Users are never deleted.
class TfrmUsuario : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmUsuario(Connection* cnx, QWidget* parent = nullptr);

    void btnNovoClick();
    void btnSalvarClick();
    void btnSenhaClick();
    void btnAtivoClick();
    void btnDesbloquearClick();

private:
    void FormShow() override;
    // The boxes and buttons follow the current user (or the new one being typed).
    void mostraAtual();
    // Opens the list again, `codigo` current.
    void reabre(int codigo);
    int codigoAtual() const;
    // A new password typed twice; empty when cancelled.
    QString pedeSenha(const QString& texto);

    Connection* m_cnx;
    bool m_novo = false;
    TdtmUsuario* dtmUsuario = nullptr;
    DbGrid* grdUsuario;
    QLineEdit* edtLogin;
    QLineEdit* edtNome;
    QComboBox* cbPapel;
    QPushButton* btnNovo;
    QPushButton* btnSalvar;
    QPushButton* btnSenha;
    QPushButton* btnAtivo;
    QPushButton* btnDesbloquear;
};
