#pragma once

#include "platform/widgets/DbEdit.h"

#include <QDate>

class QCalendarWidget;

// A date box bound to a date field: "dd/mm/yyyy" typed over the mask "  /  /    ", with a
// calendar that drops down from the button at its right. A complete, valid date is written
// as the date; the empty mask, or a date not yet complete, writes no date, and a box holding a
// date that is neither empty nor whole cannot be left or saved. The same holds without a data
// source: an impossible date ("31/02/2026") is refused on leaving the box.
//
// With the mask in place QLineEdit::text() leaves the blanks out ("//" when empty);
// displayText() is the text the box shows, "  /  /    " when empty.
class DbDateEdit : public DbEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    // A box of a period's criteria (a listing's, the audit's): `name` its object name, `caption`
    // what messages call it.
    static DbDateEdit* periodBox(QWidget* parent, const char* name, const QString& caption);

    // The date shown; invalid when the box is empty or the date incomplete.
    QDate date() const;
    bool isEmptyMask() const;

    bool holdsValidText() const override;
    QString invalidTextMessage() const override;
    // The name messages give the box when no field names it (a box of criteria on a screen).
    void setCaption(const QString& caption) { m_caption = caption; }

    // Drops the calendar down (the button does this).
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

protected:
    QString fieldText() const override;
    void store(const QString& text) override;
    bool acceptsText(const QString& text) const override;
    bool acceptsPaste(const QString& pasted) const override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void pick(const QDate& d);

    QWidget* m_popup;
    QCalendarWidget* m_calendar;
    QString m_caption;
};
