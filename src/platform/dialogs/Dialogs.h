#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDialog;
class QProgressDialog;
class QWidget;

// Every message box, confirmation, input prompt, save and print dialog and beep of the program goes
// through here, so that tests can put a script in place of the real windows.
namespace Dialogs {

enum class Kind {
    MessageBox,   // plain box: the screen's title, the text, OK
    Warning,      // standard dialog titled "Aviso"
    Error,        // "Erro"
    Information,  // "Informação"
    Confirmation, // "Confirmação"
    InputPrompt,  // single-line prompt with "OK" and "Cancela"
    SaveFile,     // file save dialog
    Print,        // print dialog
    NewPassword,  // a new password typed twice, "OK" and "Cancela"
    Progress,     // a long task's progress bar, with "Cancela"
};

enum class Icon { None, Information, Warning, Error, Question };
enum class Button { None, Ok, Cancel, Yes, No };

// What a dialog asked; a test script sees exactly this.
struct Request {
    Kind kind = Kind::MessageBox;
    QString title;
    QString text;                        // message, or the prompt's label
    QList<Button> buttons;               // in the order shown
    Button defaultButton = Button::None; // what Enter presses; None: the first
    Icon icon = Icon::None;
    QString initialText;   // prompt: initial text; save dialog: initial folder
    QString defaultSuffix; // save dialog
    QString filter;        // save dialog
};

// What came back: the button, and for a prompt or a save dialog the text or path; for a print
// dialog answered by a script, the PDF file to print to.
struct Answer {
    Button button = Button::None;
    QString text;
};

// Takes the place of the real windows (in tests).
class Handler {
public:
    virtual ~Handler() = default;
    virtual Answer handle(const Request& request) = 0;
    virtual void beep() = 0;
};
void setHandler(Handler* handler); // nullptr: the real windows again
Handler* handler();

// The application's title: the caption of the messages that carry no title of their own.
inline QString applicationTitle() {
    return QStringLiteral("Sistema de captura de cheques");
}

// The caption a button carries on screen: "&Sim", "&Não", "OK", "Cancela".
QString caption(Button b);
// The title of a standard dialog of the kind.
QString standardTitle(Kind k);

// Plain message box owned by `owner`, with one OK button.
void messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon = Icon::None);
// Standard message dialog of a kind; returns the button chosen, None when closed without one.
// `defaultButton` is what Enter presses (the first button when None): "Não" where "Sim" undoes
// work.
Button messageDlg(const QString& text, Kind kind, const QList<Button>& buttons,
                  Button defaultButton = Button::None);
// Single-line prompt: the typed text on "OK"; the empty text on "Cancela" or when closed.
QString inputBox(const QString& title, const QString& label, const QString& initial = {});
// A new password, typed twice in hidden boxes; "OK" is enabled once both hold the same
// non-empty text. The password on "OK"; the empty text on "Cancela" or when closed.
QString newPassword(const QString& title, const QString& text);
// Save dialog: the chosen path, or empty when cancelled.
QString saveFile(QWidget* owner, const QString& initialDir, const QString& defaultSuffix,
                 const QString& filter);
// The toolkit's print dialog `dialog`, made by the caller for its printer (its title is the
// document's): Ok when the operator chose to print. A script answers in its place; its answer's
// text, when given, is the PDF file the caller prints to.
Answer print(QDialog& dialog, const QString& title);
// Makes the toolkit's file lists inside `dialog` (a folder view, a path completer) tell the
// files apart by name, never opening them: a file opened and closed by the program drops the
// locks SQLite holds on it. Every toolkit dialog that lists files goes through here right after
// it is made (saveFile does).
void keepFilesClosed(QWidget* dialog);
// The default system beep.
void beep();

// The progress of a long task (writing a spreadsheet of many rows), with "Cancela": the
// toolkit's progress window over `owner`, shown once the task has lasted a moment. A script
// answers in its place: its answer "Cancela" with a number as text cancels once the task
// reaches that step.
class Progress {
public:
    Progress(QWidget* owner, const QString& text, int maximum);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // How far the task is; false once the operator cancelled it.
    bool step(int done);

private:
    QProgressDialog* m_dialog = nullptr;
    int m_cancelAt = -1; // scripted
};

} // namespace Dialogs
