/*
 * Table-driven tests of FrameSplitter under three framings: CR, CR LF, and STX/ETX with a check
 * byte. Each row feeds its chunks in order and then flushes. The good frames' contents and the
 * refusal reasons are collected in arrival order and compared with the expected list. Chunk
 * boundaries may fall anywhere, even inside a terminator. After the flush the splitter must hold
 * no partial frame and must still split a fresh frame, so a flush leaves it ready for reuse.
 */
#include "platform/devices/FrameSplitter.h"

#include <QTest>

// Registered so that Framing can serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Framing)

namespace {
// Two printable frames with no CR, LF, STX or ETX, so each passes through every framing unchanged.
const QByteArray F = "<00123451<0180001235>500001234566:";
const QByteArray G = "<23712345<0010000005>012345678901:";

// STX, the content, ETX and the check byte: the XOR of the content and ETX.
QByteArray stx(const QByteArray& content) {
    // The check starts at ETX because ETX is part of what is XORed. For "AB": 0x41 ^ 0x42 ^ 0x03 =
    // 0x00, which is the known frame in the first STX row.
    char check = 0x03;
    for (char c : content)
        check ^= c;
    return '\x02' + content + '\x03' + check;
}

// Built with the same "recusado: " prefix that frames() puts before a rejection, so both lists
// compare as plain strings.
QString refused(const char* reason) {
    return QStringLiteral("recusado: ") + QString::fromUtf8(reason);
}
} // namespace

class TstFrameSplitter : public QObject {
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
};

void TstFrameSplitter::frames_data() {
    QTest::addColumn<Framing>("framing");
    QTest::addColumn<QList<QByteArray>>("chunks");
    // What the chunks give, then what a flush gives: a good frame's content, or its refusal.
    QTest::addColumn<QStringList>("expected");
    using L = QList<QByteArray>;
    const QString f = QString::fromLatin1(F), g = QString::fromLatin1(G);
    // Longer than the splitter accepts as one frame; each row that uses it expects exactly one
    // refusal for it.
    const QByteArray tooLong(300, 'x');

    QTest::newRow("CR: one") << Framing::CR << L{F + '\r'} << QStringList{f};
    QTest::newRow("CR: split") << Framing::CR << L{F.left(3), F.mid(3, 20), F.mid(23), "\r"}
                               << QStringList{f};
    QTest::newRow("CR: several") << Framing::CR << L{F + '\r' + G + '\r' + F + '\r'}
                                 << QStringList{f, g, f};
    // Under CR framing an LF right after a CR is dropped, even when it arrives in the next chunk.
    QTest::newRow("CR: sent with CR LF")
        << Framing::CR << L{F + "\r\n" + G + "\r", "\n"} << QStringList{f, g};
    QTest::newRow("CR: CR and LF alone")
        << Framing::CR << L{"\r\n\r\n", F + '\r'} << QStringList{f};
    QTest::newRow("CR: unfinished")
        << Framing::CR << L{F + '\r' + "<0012"} << QStringList{f, refused("quadro incompleto")};
    // The 600 bytes before the first CR span two chunks yet give a single refusal, and the frame
    // after it still comes through.
    QTest::newRow("CR: too long") << Framing::CR << L{tooLong, tooLong + '\r' + F + '\r'}
                                  << QStringList{refused("quadro longo demais"), f};

    QTest::newRow("CRLF: one") << Framing::CRLF << L{F + "\r\n"} << QStringList{f};
    QTest::newRow("CRLF: split between CR and LF")
        << Framing::CRLF << L{F + '\r', "\n" + G + "\r\n"} << QStringList{f, g};
    QTest::newRow("CRLF: several")
        << Framing::CRLF << L{F + "\r\n" + G + "\r\n"} << QStringList{f, g};
    // F's lone CR is refused only when G's first byte shows no LF follows, so the refusal comes
    // before g.
    QTest::newRow("CRLF: CR without LF") << Framing::CRLF << L{F + '\r', G + "\r\n"}
                                         << QStringList{refused("quadro sem LF depois do CR"), g};
    QTest::newRow("CRLF: LF without CR") << Framing::CRLF << L{F + '\n' + G + "\r\n"}
                                         << QStringList{refused("quadro sem CR antes do LF"), g};
    QTest::newRow("CRLF: CR, LF and CR LF alone")
        << Framing::CRLF << L{"\r\n\n\r", F + "\r\n"} << QStringList{f};
    // A trailing CR with no LF is refused by the flush rather than returned as a frame.
    QTest::newRow("CRLF: ends on CR")
        << Framing::CRLF << L{F + '\r'} << QStringList{refused("quadro sem LF depois do CR")};
    QTest::newRow("CRLF: too long")
        << Framing::CRLF << L{tooLong + '\r' + tooLong + "\r\n", G + "\r\n"}
        << QStringList{refused("quadro longo demais"), g};

    // The explicit length of 5 keeps the final zero check byte, which a C string would end at.
    QTest::newRow("STX: check byte of a known frame") << Framing::StxEtx
                                                      << L{QByteArray("\x02"
                                                                      "AB\x03\x00",
                                                                      5)}
                                                      << QStringList{"AB"};
    QTest::newRow("STX: one") << Framing::StxEtx << L{stx(F)} << QStringList{f};
    L byByte;
    for (char c : stx(F))
        byByte.append(QByteArray(1, c));
    QTest::newRow("STX: a byte at a time") << Framing::StxEtx << byByte << QStringList{f};
    // "@A" has STX for its check byte.
    QTest::newRow("STX: check byte equal to STX")
        << Framing::StxEtx << L{stx("@A") + stx(G)} << QStringList{"@A", g};
    QTest::newRow("STX: several, CR LF between")
        << Framing::StxEtx << L{stx(F) + "\r\n" + stx(G) + '\r' + stx(F)} << QStringList{f, g, f};
    QByteArray wrongCheck = stx(F);
    // Flipping one bit of the last byte spoils only the check byte.
    wrongCheck.back() ^= 0x10;
    QTest::newRow("STX: wrong check byte")
        << Framing::StxEtx << L{wrongCheck + stx(G)}
        << QStringList{refused("quadro com byte de verificação errado"), g};
    // Noise split over two chunks ("xy", then "z") gives one refusal, and the noise between two
    // frames gives another.
    QTest::newRow("STX: noise before STX")
        << Framing::StxEtx << L{"xy", "z" + stx(F) + "\x05zz" + stx(G)}
        << QStringList{refused("bytes fora de um quadro"), f, refused("bytes fora de um quadro"),
                       g};
    QTest::newRow("STX: cut short by the next")
        << Framing::StxEtx << L{"\x02" + F.left(12), stx(G)}
        << QStringList{refused("quadro interrompido por outro"), g};
    QTest::newRow("STX: unfinished, before ETX") << Framing::StxEtx << L{stx(F) + "\x02" + G}
                                                 << QStringList{f, refused("quadro incompleto")};
    // chopped(1) drops the check byte, so the frame is complete up to ETX but still refused at
    // flush.
    QTest::newRow("STX: unfinished, before its check byte")
        << Framing::StxEtx << L{stx(F).chopped(1)} << QStringList{refused("quadro incompleto")};
    QTest::newRow("STX: too long") << Framing::StxEtx << L{stx(tooLong) + stx(G)}
                                   << QStringList{refused("quadro longo demais"), g};
}

void TstFrameSplitter::frames() {
    QFETCH(Framing, framing);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, expected);
    FrameSplitter splitter(framing);
    QStringList got;
    // Maps each frame either to its content or to the prefixed rejection, matching the form of the
    // expected list.
    const auto record = [&](const QList<FrameSplitter::Frame>& frames) {
        for (const FrameSplitter::Frame& frame : frames)
            got.append(frame.ok() ? QString::fromLatin1(frame.content)
                                  : QStringLiteral("recusado: ") + frame.rejection);
    };
    for (const QByteArray& chunk : chunks)
        record(splitter.feed(chunk));
    record(splitter.flush());
    QCOMPARE(got, expected);
    QVERIFY(!splitter.hasPartialFrame());
    // After a flush it starts afresh.
    record(splitter.feed(framing == Framing::StxEtx ? stx(G) : G + "\r\n"));
    QCOMPARE(got.last(), QString::fromLatin1(G));
}

QTEST_GUILESS_MAIN(TstFrameSplitter)
#include "tst_framesplitter.moc"
