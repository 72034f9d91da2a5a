#include "platform/devices/FrameSplitter.h"

FrameSplitter::FrameSplitter(Framing framing) : m_framing(framing) {}

QList<FrameSplitter::Frame> FrameSplitter::feed(QByteArrayView bytes) {
    QList<Frame> frames;
    for (const char byte : bytes) {
        if (m_framing == Framing::StxEtx)
            feedStxEtx(byte, frames);
        else
            feedLine(byte, frames);
    }
    return frames;
}

bool FrameSplitter::hasPartialFrame() const {
    return !m_buffer.isEmpty() || m_state == State::InFrame || m_state == State::AwaitingCheck;
}

QList<FrameSplitter::Frame> FrameSplitter::flush() {
    QList<Frame> frames;
    if (m_pendingCr && !m_buffer.isEmpty())
        reject(QStringLiteral("quadro sem LF depois do CR"), frames);
    else if (m_state != State::Discarding && hasPartialFrame())
        reject(QStringLiteral("quadro incompleto"), frames);
    m_buffer.clear();
    m_state = State::Between;
    m_pendingCr = false;
    return frames;
}

char FrameSplitter::checkByte(QByteArrayView bytes) {
    char check = 0;
    for (const char byte : bytes)
        check ^= byte;
    return check;
}

void FrameSplitter::feedLine(char byte, QList<Frame>& frames) {
    if (m_state == State::Discarding) {
        // A refused frame's bytes are dropped up to its end.
        if (byte == (m_framing == Framing::CR ? '\r' : '\n'))
            m_state = State::Between;
        return;
    }
    if (m_framing == Framing::CR) {
        if (byte == '\r')
            accept(frames);
        // The LF of a reader that ends with CR LF, or an LF alone: no frame begins with it.
        else if (byte != '\n' || !m_buffer.isEmpty())
            append(byte, frames);
        return;
    }
    if (m_pendingCr) {
        m_pendingCr = false;
        if (byte == '\n') {
            accept(frames);
            return;
        }
        // The CR did not end the frame; the byte after it begins the next one.
        if (!m_buffer.isEmpty())
            reject(QStringLiteral("quadro sem LF depois do CR"), frames);
    }
    if (byte == '\r')
        m_pendingCr = true;
    else if (byte == '\n') {
        if (!m_buffer.isEmpty())
            reject(QStringLiteral("quadro sem CR antes do LF"), frames);
    } else
        append(byte, frames);
}

void FrameSplitter::feedStxEtx(char byte, QList<Frame>& frames) {
    switch (m_state) {
    case State::Between:
        if (byte == Stx)
            m_state = State::InFrame;
        // Some readers end a frame with CR or CR LF after its check byte as well.
        else if (byte != '\r' && byte != '\n') {
            reject(QStringLiteral("bytes fora de um quadro"), frames);
            m_state = State::Discarding;
        }
        break;
    case State::Discarding:
        if (byte == Stx)
            m_state = State::InFrame;
        break;
    case State::InFrame:
        if (byte == Etx)
            m_state = State::AwaitingCheck;
        else if (byte == Stx) {
            // The frame was cut short; this STX begins the next one.
            reject(QStringLiteral("quadro interrompido por outro"), frames);
            m_state = State::InFrame;
        } else
            append(byte, frames);
        break;
    case State::AwaitingCheck:
        if (byte == char(checkByte(m_buffer) ^ Etx))
            accept(frames);
        else
            reject(QStringLiteral("quadro com byte de verificação errado"), frames);
        break;
    }
}

void FrameSplitter::append(char byte, QList<Frame>& frames) {
    if (m_buffer.size() >= MaxFrameLength) {
        reject(QStringLiteral("quadro longo demais"), frames);
        m_state = State::Discarding;
        return;
    }
    m_buffer.append(byte);
}

void FrameSplitter::accept(QList<Frame>& frames) {
    // A frame end with nothing before it (a CR or CR LF alone) is no frame.
    if (!m_buffer.isEmpty() || m_framing == Framing::StxEtx)
        frames.append({m_buffer, {}});
    m_buffer.clear();
    m_state = State::Between;
}

void FrameSplitter::reject(const QString& reason, QList<Frame>& frames) {
    frames.append({m_buffer, reason});
    m_buffer.clear();
    m_state = State::Between;
}
