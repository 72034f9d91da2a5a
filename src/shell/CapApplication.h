#pragma once

#include <QApplication>
#include <QTranslator>

// The application object. Handlers catch their errors where the toolkit calls them (Guarded.h);
// an exception that still reaches the event dispatch is a defect of its handler: it is logged as
// such and shown like any error, and the program goes on.
class CapApplication : public QApplication {
    Q_OBJECT
public:
    CapApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    class TextCorrections : public QTranslator {
    public:
        QString translate(const char* context, const char* source, const char* disambiguation,
                          int n) const override;
        bool isEmpty() const override { return false; }
    };
    QTranslator m_qtTexts;
    TextCorrections m_corrections;
};
