#include "shell/CapApplication.h"

#include "platform/widgets/Guarded.h"

#include <QLibraryInfo>
#include <QLocale>

namespace {
// Where Qt's Brazilian translation reads wrong for the program's dialogs: a file is masculine
// ("arquivo"), so the question of replacing one asks "substituí-lo".
const struct {
    const char* context;
    const char* source;
    const char* text;
} Corrections[] = {
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     "%1 já existe.\nDeseja substituí-lo?"},
    {"QPrintDialog", "%1 already exists.\nDo you want to overwrite it?",
     "%1 já existe.\nDeseja substituí-lo?"},
};
} // namespace

QString CapApplication::TextCorrections::translate(const char* context, const char* source,
                                                   const char*, int) const {
    for (const auto& c : Corrections)
        if (qstrcmp(context, c.context) == 0 && qstrcmp(source, c.source) == 0)
            return QString::fromUtf8(c.text);
    return {};
}

CapApplication::CapApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: Qt would append it to every window title (" — ..."), and each window's
    // title is the system's own.
    setApplicationName(QStringLiteral("capcheque"));
    // The toolkit's own windows (the save dialog, the print dialog, the context menus of the
    // boxes) speak the operator's language too.
    if (m_qtTexts.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTexts);
    // Installed last, so asked first.
    installTranslator(&m_corrections);
}

bool CapApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Should have been caught where its handler was called (guarded()).
        showDefect(std::current_exception(),
                   QStringLiteral("o tratamento do evento %1 de %2")
                       .arg(int(event->type()))
                       .arg(QLatin1String(receiver->metaObject()->className())));
    }
    return false;
}
