#pragma once

#include "platform/devices/FrameSplitter.h"

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

// A device on a serial port (RS-232 or USB serial) that sends text in frames, as CMC-7 readers
// do: opens the port at a speed, 8 data bits, no parity, one stop bit, no flow control, and
// turns what arrives into frames (FrameSplitter). The texts it gives are in Portuguese, for
// the operator.
class SerialFrameReader : public QObject {
    Q_OBJECT

public:
    // `portName` is a device path (/dev/ttyUSB0) or a name under /dev (ttyS0).
    SerialFrameReader(const QString& portName, qint32 baudRate, Framing framing,
                      QObject* parent = nullptr);
    ~SerialFrameReader() override;

    // Opens the port for reading; false when it cannot, with errorString() saying why.
    bool open();
    void close();
    bool isOpen() const;

    QString portName() const;
    // Why open() failed, or why the port failed after it opened.
    QString errorString() const;

    // How long an unfinished frame may wait for its next byte before it is refused as
    // incomplete (a reader that stopped in the middle of a read); 0 waits for ever.
    void setFrameTimeout(int milliseconds);

signals:
    // A frame that arrived whole, its framing bytes removed (bytes read as Latin-1).
    void frameRead(const QString& text);
    // A frame refused, or bytes that belong to no frame: why, in a few words.
    void frameRejected(const QString& reason);
    // The port stopped working while open (a USB reader unplugged); it is closed.
    void portFailed(const QString& message);

private:
    void readAvailable();
    void deliver(const QList<FrameSplitter::Frame>& frames);
    void frameTimedOut();
    void portError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    FrameSplitter m_splitter;
    QTimer m_frameTimer;
    QString m_errorString;
};
