#include "Capdb.h"
#include "platform/data/DateCodec.h"

#include <QCoreApplication>
#include <cstdio>
#include <malloc.h>

int main(int argc, char** argv) {
    DateCodec::readZoneOnce();
    // The check and the copy read tables of years a page of rows at a time: the memory a page
    // freed is kept for the next instead of going back to the system and being faulted in
    // again (a tenth of the check's time). What is held at once does not change.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // The SQL drivers are plugins, which need an application object to be found.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return Capdb::run(app.arguments().mid(1), out, err);
}
