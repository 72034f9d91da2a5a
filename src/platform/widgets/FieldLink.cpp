/*
 * Ties one field of a data source to a control through a refresh callback: setDataSource
 * subscribes to the source's data and state changes, and onDataChange and refreshNow run the
 * callback unless the link is inside its own write. Reads go through canRead, so a closed dataset
 * or a missing field gives null or empty text.
 */
#include "platform/widgets/FieldLink.h"

FieldLink::FieldLink(QObject* owner, std::function<void()> refresh)
    : QObject(owner), m_refresh(std::move(refresh)) {}

void FieldLink::setDataSource(DataSource* source, const QString& field) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // Lower-casing here and comparing case-insensitively in onDataChange lets any spelling of the
    // field match.
    m_field = field.toLower();
    if (source) {
        connect(source, &DataSource::dataChange, this, &FieldLink::onDataChange);
        connect(source, &DataSource::stateChange, this, &FieldLink::refreshNow);
    }
    refreshNow();
}

Dataset* FieldLink::dataset() const {
    return m_source ? m_source->dataSet() : nullptr;
}

const FieldDef* FieldLink::fieldDef() const {
    Dataset* ds = dataset();
    return ds ? ds->fieldDef(m_field) : nullptr;
}

bool FieldLink::canRead() const {
    Dataset* ds = dataset();
    return ds && ds->isOpen() && ds->hasField(m_field);
}

QVariant FieldLink::value() const {
    // An empty dataset has no current record, so the value is null instead of being read.
    if (!canRead() || dataset()->isEmpty())
        return {};
    return dataset()->value(m_field);
}

QString FieldLink::displayText() const {
    if (!canRead() || dataset()->isEmpty())
        return {};
    return dataset()->displayText(m_field);
}

void FieldLink::write(const QVariant& value) {
    Dataset* ds = dataset();
    if (!ds)
        return;
    // The previous flag is restored, not cleared, so a write nested in another keeps refreshes
    // suppressed until the outer one ends.
    const bool was = m_writing;
    m_writing = true;
    try {
        if (!ds->isEditing())
            ds->edit();
        ds->setValue(m_field, value);
    } catch (...) {
        m_writing = was;
        throw;
    }
    m_writing = was;
}

void FieldLink::onDataChange(const QString& field) {
    // An empty field name refreshes whatever the field.
    if (field.isEmpty() || field.compare(m_field, Qt::CaseInsensitive) == 0)
        refreshNow();
}

void FieldLink::refreshNow() {
    if (!m_writing && m_refresh)
        m_refresh();
}
