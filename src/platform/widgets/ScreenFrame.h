#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>

class Dataset;
class QLabel;
class ScreenKeyboard;
class QVBoxLayout;

// The frame of every working screen: a fixed-size dialog with only a close box, centred on the
// screen, with a title band at its top (the caption begins with a space, grey on pale green);
// the window's title is the band's caption, so the window list and the title bar name it too. The
// window sees every key-down before the control that has the focus (FormKeyDown); Esc closes it,
// whatever has the focus. Closing hides the window; it is kept for the next showing.
class ScreenFrame : public QDialog {
    Q_OBJECT
public:
    explicit ScreenFrame(const QString& title, QWidget* parent = nullptr);
    ~ScreenFrame() override;

    QLabel* titleBand() const { return m_band; }
    QString title() const;
    // Where a screen lays out its content, below the band.
    QVBoxLayout* body() const { return m_body; }
    // The screen's keyboard: a reader's frames, and the keys typed ahead of its actions.
    ScreenKeyboard* keyboard() const { return m_keyboard; }
    // A line at the bottom of the screen telling what just happened, without a dialog that would
    // take the next keys; made on first use (screens that use it make it at once).
    void showStatus(const QString& text);
    QString statusText() const;
    // The page of the manual F1 opens on this screen (platform/widgets/Help).
    void setHelpPage(const QString& page);

protected:
    // Drops every connection from the screen's widgets to the screen. A screen whose handlers
    // follow signals its widgets send while they are destroyed (a drop-down closing up, a box
    // losing the focus) calls it first in its destructor: by then its own part is gone.
    void disconnectChildren();
    // A list whose rows the screen no longer needs once it is closed: they are released then
    // (the current row kept) and read again as the screen moves through them.
    void releaseOnHide(Dataset* list);
    // What the screen does each time it is shown (not when the window is merely restored): it
    // runs guarded, after the frame is centred, so an error it raises is shown and the screen
    // stays open.
    virtual void FormShow() {}
    // Every key-down of the window, before the focused control; true when it was handled.
    virtual bool FormKeyDown(QKeyEvent* key);
    // A key of the whole screen (a toolbar's shortcut), looked at before FormKeyDown, so that a
    // screen's own FormKeyDown cannot keep it from its box; true when it was handled.
    virtual bool screenShortcut(QKeyEvent* /*key*/) { return false; }
    // The widget the key being handled is for: the focused one, also for a key typed ahead
    // and given to it later (its window not active at that moment).
    QWidget* keyReceiver() const { return m_keyReceiver; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void centre();
    void centreOnceFramed();

    QLabel* m_band;
    QVBoxLayout* m_outer;
    QVBoxLayout* m_body;
    QLabel* m_status = nullptr;
    QWidget* m_keyReceiver = nullptr;
    ScreenKeyboard* m_keyboard;
    bool m_filtering = false;
    // Centred before the window manager added its title bar: centred again once it has.
    bool m_frameUnknown = false;
    QTimer m_frameWait;
    int m_framePolls = 0;
    QList<QPointer<Dataset>> m_releasedOnHide;
};
