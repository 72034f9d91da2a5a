#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// How a serial device marks its frames in the byte stream.
enum class Framing {
    CR,   // each frame ends with CR
    CRLF, // each frame ends with CR LF
    // STX, the frame, ETX, then one check byte: the XOR of every byte after STX up to and
    // including ETX (a longitudinal redundancy check, LRC, as the readers that frame this way
    // compute it).
    StxEtx,
};

// Cuts a device's byte stream into frames, whatever the chunks it arrives in, and tells the
// frames it cannot trust. Kept apart from the port so that the framing is tested with bytes.
//
// It resynchronises by itself: with CR or CR LF, an empty frame (a CR or an LF alone) is
// skipped and an LF right after a CR is taken as part of the frame's end; a CR not followed by
// LF, or an LF not preceded by CR, ends the frame as refused. With STX ... ETX, CR and LF
// between frames are skipped; any other byte there is refused once per run, up to the next
// STX; an STX inside a frame refuses the frame cut short and starts the next one. A frame longer
// than MaxFrameLength is refused and its bytes dropped up to its end.
class FrameSplitter {
public:
    static constexpr char Stx = 0x02;
    static constexpr char Etx = 0x03;
    // Far beyond any reader's frame: a stream without frame ends is not kept growing.
    static constexpr int MaxFrameLength = 256;

    // One frame received: its bytes without the framing, or why it was refused (a short text
    // in Portuguese, for a status line).
    struct Frame {
        QByteArray content;
        QString rejection;
        bool ok() const { return rejection.isEmpty(); }
    };

    explicit FrameSplitter(Framing framing);

    Framing framing() const { return m_framing; }

    // The frames that `bytes` ends, in their order; the beginning of an unfinished frame waits
    // for the next call.
    QList<Frame> feed(QByteArrayView bytes);

    // Whether an unfinished frame waits for more bytes.
    bool hasPartialFrame() const;

    // Gives up on an unfinished frame (the device went quiet in the middle of one): its
    // refusal, if there was one, and starts afresh.
    QList<Frame> flush();

    // The XOR of `bytes`: the check byte of a frame whose bytes after STX, ETX included, they are.
    static char checkByte(QByteArrayView bytes);

private:
    enum class State {
        Between,       // between frames
        InFrame,       // inside a frame
        AwaitingCheck, // after ETX, before the check byte
        Discarding,    // dropping bytes already refused, up to the next frame
    };

    void feedLine(char byte, QList<Frame>& frames);
    void feedStxEtx(char byte, QList<Frame>& frames);
    void append(char byte, QList<Frame>& frames);
    void accept(QList<Frame>& frames);
    void reject(const QString& reason, QList<Frame>& frames);

    Framing m_framing;
    State m_state = State::Between;
    QByteArray m_buffer;
    // With CR LF: a CR arrived and the next byte decides whether it ended the frame.
    bool m_pendingCr = false;
};
