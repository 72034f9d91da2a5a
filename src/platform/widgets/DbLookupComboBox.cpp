/*
 * Keeps a non-editable combo box in step with two datasets: the bound field, read and written
 * through a FieldLink, and a list dataset whose rows become the entries. setListSource ties the
 * list's row signals to rebuild, which refills the entries, the key list and the key-to-row hash
 * and then calls refresh. refresh, also run by the link on record moves, selects the row of the
 * bound value with signals blocked. onActivated writes or keeps the picked key, and followList
 * moves the list dataset to the shown row.
 */
#include "platform/widgets/DbLookupComboBox.h"

#include "platform/widgets/Guarded.h"
DbLookupComboBox::DbLookupComboBox(QWidget* parent)
    : QComboBox(parent), m_link(new FieldLink(this, [this] { refresh(); })) {
    setEditable(false);
    setMaxVisibleItems(8);
    // activated is sent only for the operator's pick, not for setCurrentIndex, so writes happen
    // only for choices made by hand.
    connect(this, &QComboBox::activated, this, &DbLookupComboBox::onActivated);
}

void DbLookupComboBox::setDataSource(DataSource* source, const QString& field) {
    m_link->setDataSource(source, field);
}

void DbLookupComboBox::setListSource(DataSource* list, const QString& keyField,
                                     const QString& resultField) {
    // The old list's signals are dropped first, so a replaced list no longer rebuilds this box.
    if (Dataset* old = listDataset())
        disconnect(old, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField.toLower();
    m_resultField = resultField.toLower();
    if (Dataset* ds = listDataset()) {
        connect(ds, &Dataset::rowsReset, this, &DbLookupComboBox::rebuild);
        connect(ds, &Dataset::rowInserted, this, &DbLookupComboBox::rebuild);
        connect(ds, &Dataset::rowRemoved, this, &DbLookupComboBox::rebuild);
        connect(ds, &Dataset::rowChanged, this, &DbLookupComboBox::rebuild);
    }
    rebuild();
}

Dataset* DbLookupComboBox::listDataset() const {
    return m_list ? m_list->dataSet() : nullptr;
}

void DbLookupComboBox::rebuild() {
    // Blocking keeps clear() and addItem() from emitting index changes while the entries are half
    // built.
    const QSignalBlocker block(this);
    clear();
    m_keys.clear();
    m_indexOfKey.clear();
    Dataset* ds = listDataset();
    // Called from the dataset's rowsReset, which an opening sends before its state is browse.
    if (ds) {
        for (int row = 0; row < ds->recordCount(); ++row) {
            const QVariant key = ds->valueAt(row, m_keyField);
            m_keys << key;
            // Only the first row of a repeated key is indexed, so a key held by rows 2 and 5
            // selects row 2; a null key gets an entry that no value can select.
            if (!key.isNull() && !m_indexOfKey.contains(key.toString()))
                m_indexOfKey.insert(key.toString(), row);
            // Entry i, m_keys[i] and list row i stay aligned, which shownKey and onActivated rely
            // on.
            addItem(ds->displayTextAt(row, m_resultField));
        }
    }
    refresh();
}

void DbLookupComboBox::refresh() {
    const QVariant v = m_link->dataSource() ? m_link->value() : m_key;
    // Found by a hash: the list may hold thousands of members.
    const int index = v.isNull() ? -1 : m_indexOfKey.value(v.toString(), -1);
    {
        const QSignalBlocker block(this);
        // Index -1 empties the box when the value is null or matches no key.
        setCurrentIndex(index);
    }
    followList(index);
}

void DbLookupComboBox::followList(int index) {
    Dataset* ds = listDataset();
    // Nothing moves for no selection, a closed list, or an index past the list's current rows.
    if (index < 0 || !ds || !ds->isOpen() || index >= ds->recordCount())
        return;
    if (ds->currentRow() != index)
        ds->moveTo(index);
}

QVariant DbLookupComboBox::shownKey() const {
    const int i = currentIndex();
    return i >= 0 && i < m_keys.size() ? m_keys.at(i) : QVariant();
}

void DbLookupComboBox::showPopup() {
    emit dropDown();
    QComboBox::showPopup();
}

void DbLookupComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit closeUp();
}

QVariant DbLookupComboBox::keyValue() const {
    return m_link->dataSource() ? m_link->value() : m_key;
}

void DbLookupComboBox::setKeyValue(const QVariant& key) {
    m_key = key;
    refresh();
}

void DbLookupComboBox::onActivated(int index) {
    // A box without a data source keeps the pick itself and reports it; nothing is written.
    if (!m_link->dataSource() && index >= 0 && index < m_keys.size()) {
        m_key = m_keys.at(index);
        followList(index);
        emit changed();
        return;
    }
    // An unreadable field or an out-of-range pick puts the entry back to the stored value.
    if (!m_link->canRead() || index < 0 || index >= m_keys.size()) {
        refresh();
        return;
    }
    try {
        // The link suppresses its own refresh during the write, so the entry stays as picked.
        m_link->write(m_keys.at(index));
    } catch (...) {
        // On a failed write the stored value is shown again before the error, and changed is not
        // emitted.
        refresh();
        showError(std::current_exception());
        return;
    }
    followList(index);
    emit changed();
}
