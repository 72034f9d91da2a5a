#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>

namespace Dialogs {

namespace {
Handler* g_handler = nullptr;

// Icons and types of the files a dialog lists, told from their names alone. The toolkit's own
// provider opens each file of the folder shown to read its first bytes; on Linux closing any
// descriptor of a file drops every lock the process holds on it, so a database in that folder
// (its file, its -wal, its -shm) would lose SQLite's locks while the program goes on using it.
class NameOnlyIcons : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir())
            return QStringLiteral("Pasta");
        const QMimeType t = m_types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return t.comment().isEmpty() ? t.name() : t.comment();
    }

private:
    QMimeDatabase m_types;
};

QMessageBox::Icon toQt(Icon i) {
    switch (i) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(Button b) {
    switch (b) {
    case Button::Yes:
        return QMessageBox::YesRole;
    case Button::No:
        return QMessageBox::NoRole;
    case Button::Cancel:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

Icon iconOf(Kind k) {
    switch (k) {
    case Kind::Warning:
        return Icon::Warning;
    case Kind::Error:
        return Icon::Error;
    case Kind::Information:
        return Icon::Information;
    case Kind::Confirmation:
        return Icon::Question;
    default:
        return Icon::None;
    }
}

// The system's messages break their lines with "\n\r" (some with "\r\n"): each pair is one
// line break on screen, not an empty line.
QString shownText(QString text) {
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Keeps the operator's input for one box until it is answered. The box is shown without
// blocking the windows under it: the toolkit drops the keys that reach a blocked window, and
// until the window system has moved the focus to a new box the keys typed for it still reach
// the window under it. Those keys are passed to the box, in the order they came; clicks and
// closing elsewhere are ignored, as a modal box would have them.
class InputToBox : public QObject {
public:
    explicit InputToBox(QWidget* box) : m_box(box) { qApp->installEventFilter(this); }
    ~InputToBox() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_box->isVisible() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() == m_box)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Once per key: a key the first receiver leaves travels up to its parents.
            if (event != m_passed) {
                m_passed = event;
                QWidget* target = m_box->focusWidget() ? m_box->focusWidget() : m_box;
                QCoreApplication::sendEvent(target, event);
            }
            return true;
        case QEvent::ShortcutOverride:
            event->accept(); // no shortcut of the window under the box acts meanwhile
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* m_box;
    const QEvent* m_passed = nullptr;
};

Answer showBox(QWidget* owner, const Request& r) {
    // Over the window that is modal now, if any: a window shown over another one that is modal
    // is blocked unless it belongs to it.
    if (QWidget* modal = QApplication::activeModalWidget())
        owner = modal;
    QMessageBox box(owner);
    box.setWindowModality(Qt::NonModal);
    box.setWindowTitle(r.title);
    box.setText(shownText(r.text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(toQt(r.icon));
    QList<QPair<QAbstractButton*, Button>> made;
    for (Button b : r.buttons)
        made << qMakePair(static_cast<QAbstractButton*>(box.addButton(caption(b), roleOf(b))), b);
    const Button byDefault = r.defaultButton != Button::None ? r.defaultButton : r.buttons.value(0);
    for (const auto& [button, which] : made)
        if (which == byDefault)
            box.setDefaultButton(static_cast<QPushButton*>(button));
    // The window the box was opened over gets the keys again once it is answered, as it would
    // after a modal box.
    const QPointer<QWidget> under =
        QApplication::activeWindow() ? QApplication::activeWindow() : owner;
    {
        InputToBox input(&box);
        QEventLoop answered;
        QObject::connect(&box, &QMessageBox::finished, &answered, &QEventLoop::quit);
        box.show();
        answered.exec(QEventLoop::DialogExec);
    }
    box.hide();
    if (under && under->isVisible())
        under->activateWindow();
    for (const auto& [button, which] : made)
        if (box.clickedButton() == button)
            return {which, {}};
    return {};
}
} // namespace

void setHandler(Handler* h) {
    g_handler = h;
}
Handler* handler() {
    return g_handler;
}

QString caption(Button b) {
    switch (b) {
    case Button::Ok:
        return QStringLiteral("OK");
    case Button::Cancel:
        return QStringLiteral("Cancela");
    case Button::Yes:
        return QStringLiteral("&Sim");
    case Button::No:
        return QStringLiteral("&Não");
    case Button::None:
        break;
    }
    return {};
}

QString standardTitle(Kind k) {
    switch (k) {
    case Kind::Warning:
        return QStringLiteral("Aviso");
    case Kind::Error:
        return QStringLiteral("Erro");
    case Kind::Information:
        return QStringLiteral("Informação");
    case Kind::Confirmation:
        return QStringLiteral("Confirmação");
    default:
        return {};
    }
}

void messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon) {
    Request r;
    r.kind = Kind::MessageBox;
    r.title = title;
    r.text = text;
    r.buttons = {Button::Ok};
    r.icon = icon;
    if (g_handler) {
        g_handler->handle(r);
        return;
    }
    showBox(owner ? owner : QApplication::activeWindow(), r);
}

Button messageDlg(const QString& text, Kind kind, const QList<Button>& buttons,
                  Button defaultButton) {
    Request r;
    r.defaultButton = defaultButton;
    r.kind = kind;
    r.title = standardTitle(kind);
    r.text = text;
    r.buttons = buttons;
    r.icon = iconOf(kind);
    if (g_handler)
        return g_handler->handle(r).button;
    return showBox(QApplication::activeWindow(), r).button;
}

QString inputBox(const QString& title, const QString& label, const QString& initial) {
    Request r;
    r.kind = Kind::InputPrompt;
    r.title = title;
    r.text = label;
    r.buttons = {Button::Ok, Button::Cancel};
    r.initialText = initial;
    if (g_handler) {
        const Answer a = g_handler->handle(r);
        return a.button == Button::Ok ? a.text : QString();
    }
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(title);
    dlg.setLabelText(shownText(label));
    dlg.setTextValue(initial);
    dlg.setOkButtonText(caption(Button::Ok));
    dlg.setCancelButtonText(caption(Button::Cancel));
    // The window manager cuts a title wider than the window, and the toolkit sizes the prompt
    // by its box and label alone: wide enough for the title (in the bold of title bars), with
    // room for the window's icon, its close box and the bar's margins.
    QFont titleFont = dlg.font();
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    // The prompt's layout sets the window's least size from its contents: the box is widened.
    const int room = titleMetrics.horizontalAdvance(title) + 5 * titleMetrics.height();
    const QMargins margins = dlg.layout() ? dlg.layout()->contentsMargins() : QMargins();
    if (auto* box = dlg.findChild<QLineEdit*>())
        box->setMinimumWidth(qMax(box->minimumWidth(), room - margins.left() - margins.right()));
    return dlg.exec() == QDialog::Accepted ? dlg.textValue() : QString();
}

QString newPassword(const QString& title, const QString& text) {
    Request r;
    r.kind = Kind::NewPassword;
    r.title = title;
    r.text = text;
    r.buttons = {Button::Ok, Button::Cancel};
    if (g_handler) {
        const Answer a = g_handler->handle(r);
        return a.button == Button::Ok ? a.text : QString();
    }
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(title);
    auto* layout = new QFormLayout(&dlg);
    layout->addRow(new QLabel(shownText(text), &dlg));
    auto* first = new QLineEdit(&dlg);
    auto* second = new QLineEdit(&dlg);
    first->setEchoMode(QLineEdit::Password);
    second->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("Nova senha:"), first);
    layout->addRow(QStringLiteral("Repita a nova senha:"), second);
    auto* buttons = new QDialogButtonBox(&dlg);
    QPushButton* ok = buttons->addButton(caption(Button::Ok), QDialogButtonBox::AcceptRole);
    buttons->addButton(caption(Button::Cancel), QDialogButtonBox::RejectRole);
    layout->addRow(buttons);
    const auto same = [=] {
        ok->setEnabled(!first->text().isEmpty() && first->text() == second->text());
    };
    same();
    QObject::connect(first, &QLineEdit::textChanged, &dlg, same);
    QObject::connect(second, &QLineEdit::textChanged, &dlg, same);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    return dlg.exec() == QDialog::Accepted ? first->text() : QString();
}

QString saveFile(QWidget* owner, const QString& initialDir, const QString& defaultSuffix,
                 const QString& filter) {
    Request r;
    r.kind = Kind::SaveFile;
    r.initialText = initialDir;
    r.defaultSuffix = defaultSuffix;
    r.filter = filter;
    r.buttons = {Button::Ok, Button::Cancel};
    if (g_handler) {
        const Answer a = g_handler->handle(r);
        return a.button == Button::Ok ? a.text : QString();
    }
    QFileDialog dlg(owner ? owner : QApplication::activeWindow());
    keepFilesClosed(&dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDirectory(initialDir);
    dlg.setDefaultSuffix(defaultSuffix);
    dlg.setNameFilter(filter);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // Wide enough for the folder's details, each column as wide as what it shows and the names
    // taking the rest.
    dlg.resize(dlg.sizeHint().expandedTo(QSize(860, 520)));
    if (auto* details = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

Answer print(QDialog& dialog, const QString& title) {
    Request r;
    r.kind = Kind::Print;
    r.title = title;
    r.buttons = {Button::Ok, Button::Cancel};
    if (g_handler)
        return g_handler->handle(r);
    keepFilesClosed(&dialog); // its "print to file" box completes paths
    return {dialog.exec() == QDialog::Accepted ? Button::Ok : Button::Cancel, {}};
}

void keepFilesClosed(QWidget* dialog) {
    static NameOnlyIcons icons;
    for (QFileSystemModel* model : dialog->findChildren<QFileSystemModel*>())
        model->setIconProvider(&icons);
}

Progress::Progress(QWidget* owner, const QString& text, int maximum) {
    Request r;
    r.kind = Kind::Progress;
    r.title = applicationTitle();
    r.text = text;
    r.buttons = {Button::Cancel};
    if (g_handler) {
        const Answer a = g_handler->handle(r);
        if (a.button == Button::Cancel)
            m_cancelAt = a.text.toInt();
        return;
    }
    m_dialog = new QProgressDialog(text, caption(Button::Cancel), 0, qMax(1, maximum),
                                   owner ? owner : QApplication::activeWindow());
    m_dialog->setWindowTitle(r.title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

Progress::~Progress() {
    delete m_dialog;
}

bool Progress::step(int done) {
    if (!m_dialog)
        return m_cancelAt < 0 || done < m_cancelAt;
    // Called for every row: the window moves, and its button is looked at, a hundredth at a
    // time.
    const int max = m_dialog->maximum();
    const int value = qBound(0, done, max);
    if (value == max || qint64(value) * 100 / max != qint64(m_dialog->value()) * 100 / max)
        m_dialog->setValue(value);
    return !m_dialog->wasCanceled();
}

void beep() {
    if (g_handler) {
        g_handler->beep();
        return;
    }
    QApplication::beep();
}

} // namespace Dialogs
