#pragma once

#include <QMainWindow>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;

// The working screens the main menu opens: the nine of every office's work, then the audit
// trail and the users, which only some roles may open.
enum class Screen {
    Associado,
    Departamento,
    Funcionario,
    Feriado,
    CapturaCheque,
    GeraArqDepositoCustodia,
    DevolucaoCheque,
    GeraArqPagFuncionario,
    Relatorio,
    Auditoria,
    Usuario,
    Resumo,
};
inline constexpr int ScreenCount = 12;

// Makes a screen's one instance, with no owner. Called on the first click of its button.
using ScreenFactory = std::function<QDialog*()>;

// The main window: a button per working screen, opening it modally, and one leaving. A button
// whose screen the logged-in user's role may not use is disabled.
class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // Plugs a screen into its button; a button without a factory stays disabled. Register
    // before the menu is created (main.cpp does) or at any time after.
    static void setScreenFactory(Screen screen, ScreenFactory factory);
    static bool hasScreenFactory(Screen screen);
    // The screen's one instance, made by its factory when there is none yet; nullptr without a
    // factory. For opening a screen from another one, on what that one shows.
    static QDialog* screen(Screen screen);
    // Disposes of the screens' instances (end of the run).
    static void destroyScreens();
    // Forgets every factory (tests).
    static void clearScreenFactories();

    QPushButton* buttonFor(Screen screen) const;

public slots:
    void abreAssociado();
    void abreDepartamento();
    void abreFuncionario();
    void abreFeriado();
    void abreCaptura();
    void abreDepositoCustodia();
    void abreDevolucao();
    void abrePagamento();
    void abreRelatorios();
    void abreAuditoria();
    void abreUsuarios();
    void abreResumo();
    void abreAjuda();
    void sairDoSistema();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // `focused`: the button the key was meant for, if any.
    bool FormKeyDown(QPushButton* focused, QKeyEvent* key);
    void FormClose(QCloseEvent* event);
    void openScreen(Screen screen);
    void updateButtons();
    QLabel* lblLogo;
    QPushButton* btnAssociado;
    QPushButton* btnFuncionario;
    QPushButton* btnFeriado;
    QPushButton* btnDepartamento;
    QPushButton* btnCaptura;
    QPushButton* btnDevolucao;
    QPushButton* btnDepositoCustodia;
    QPushButton* btnPagamento;
    QPushButton* btnRelatorios;
    QPushButton* btnSair;
    QPushButton* btnAuditoria;
    QPushButton* btnUsuarios;
    QPushButton* btnResumo;
    QPushButton* btnAjuda;
};

// The one instance, while it exists.
extern TfrmPrincipal* frmPrincipal;
