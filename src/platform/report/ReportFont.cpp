#include "platform/report/ReportFont.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <cmath>

namespace Report {
namespace {

// Loads the bundled faces once; their family name is the one to ask for.
QString family() {
    static const QString name = [] {
        QString found = QStringLiteral("DejaVu Sans");
        for (const char* file :
             {":/report/fonts/DejaVuSans.ttf", ":/report/fonts/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QLatin1String(file));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                found = families.first();
        }
        return found;
    }();
    return name;
}

// A device at exactly 1200 dpi to measure on.
const QImage& reference() {
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(Dpi / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

} // namespace

namespace {

// A font and its metrics at the reference resolution, made once per size and weight.
struct Face {
    QFont font;
    QFontMetricsF metrics;
    // The advances of texts and of wrapped texts' words: listings repeat the same short texts
    // (dates, "Não", digits) thousands of times.
    QHash<QString, qreal> advances;
};

QFont makeFont(const FontSpec& spec) {
    QFont f(family());
    f.setPixelSize(int(std::lround(spec.points * Dpi / 72.0)));
    f.setBold(spec.bold);
    // Hinting would make advances depend on the size on the device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    f.setKerning(false);
    return f;
}

// Made as they are first asked for, and freed when the application ends, before the toolkit's
// font system the faces hold goes.
QHash<int, Face*> faces;
// The face asked for last: a listing measures thousands of texts of one face after another.
FontSpec lastSpec;
Face* last = nullptr;

void freeFaces() {
    last = nullptr;
    qDeleteAll(faces);
    faces.clear();
}

Face& face(const FontSpec& spec) {
    if (last && spec == lastSpec)
        return *last;
    if (faces.isEmpty())
        qAddPostRoutine(freeFaces);
    const int key = int(std::lround(spec.points * 100)) * 2 + (spec.bold ? 1 : 0);
    Face*& f = faces[key];
    if (!f) {
        const QFont font = makeFont(spec);
        f = new Face{font, QFontMetricsF(font, &reference()), {}};
    }
    lastSpec = spec;
    last = f;
    return *f;
}

// The advance of a text, unrounded.
qreal advance(Face& f, const QString& text) {
    if (const auto it = f.advances.constFind(text); it != f.advances.constEnd())
        return *it;
    if (f.advances.size() > 50000)
        f.advances.clear();
    return *f.advances.insert(text, f.metrics.horizontalAdvance(text));
}

} // namespace

const QFont& font(const FontSpec& spec) {
    return face(spec).font;
}

int textWidth(const QString& text, const FontSpec& spec) {
    return int(std::ceil(advance(face(spec), text)));
}

int ascent(const FontSpec& spec) {
    return int(std::lround(face(spec).metrics.ascent()));
}

int descent(const FontSpec& spec) {
    return int(std::lround(face(spec).metrics.descent()));
}

QString fitted(const QString& text, const FontSpec& spec, int width) {
    if (textWidth(text, spec) <= width)
        return text;
    return face(spec).metrics.elidedText(text, Qt::ElideRight, width);
}

namespace {

// Lays the words of `text` on lines that each fit `width`, appending them to `lines` when given;
// how many lines. A line's advance is its words' and spaces' added up, each word shaped once:
// without kerning, and with no ligature across a space, that is the line's own advance, in the
// font engine's exact fixed-point units.
int layLines(const QString& text, const FontSpec& spec, int width, QStringList* lines) {
    Face& f = face(spec);
    const qreal space = advance(f, QStringLiteral(" "));
    int count = 0;
    QString line;
    qreal lineAdvance = -1; // no word on the line yet
    const auto close = [&] {
        ++count;
        if (lines)
            lines->append(line);
        line.clear();
        lineAdvance = -1;
    };
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        qreal w = advance(f, word);
        if (lineAdvance >= 0 && std::ceil(lineAdvance + space + w) <= width) {
            lineAdvance += space + w;
            if (lines)
                line += QLatin1Char(' ') + word;
            continue;
        }
        if (lineAdvance >= 0)
            close();
        // A word wider than the place alone: as many letters a line as fit, at least one.
        QString rest = word;
        while (std::ceil(w) > width) {
            qsizetype n = 1;
            while (n < rest.size() && textWidth(rest.left(n + 1), spec) <= width)
                ++n;
            line = rest.left(n);
            close();
            rest = rest.mid(n);
            w = advance(f, rest);
        }
        if (!rest.isEmpty()) {
            line = rest;
            lineAdvance = w;
        }
    }
    if (lineAdvance >= 0 || count == 0)
        close();
    return count;
}

} // namespace

QStringList wrapped(const QString& text, const FontSpec& spec, int width) {
    QStringList lines;
    layLines(text, spec, width, &lines);
    return lines;
}

int lineCount(const QString& text, const FontSpec& spec, int width) {
    return layLines(text, spec, width, nullptr);
}

} // namespace Report
