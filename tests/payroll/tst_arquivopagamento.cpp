/*
 * Declares a test class with no test slots, so the program runs none.
 */
#include <QTest>
class T : public QObject {
    Q_OBJECT
};
QTEST_MAIN(T)
#include "tst_arquivopagamento.moc"
