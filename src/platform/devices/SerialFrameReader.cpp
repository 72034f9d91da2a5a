#include "platform/devices/SerialFrameReader.h"

SerialFrameReader::SerialFrameReader(const QString& portName, qint32 baudRate, Framing framing,
                                     QObject* parent)
    : QObject(parent), m_splitter(framing) {
    m_port.setPortName(portName);
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(1000);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialFrameReader::readAvailable);
    // Queued: the port is closed on a failure, never inside its own signal.
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialFrameReader::portError,
            Qt::QueuedConnection);
    connect(&m_frameTimer, &QTimer::timeout, this, &SerialFrameReader::frameTimedOut);
}

SerialFrameReader::~SerialFrameReader() {
    // Closed here, while this object is whole, so no signal of the port reaches a slot of an
    // object half destroyed.
    m_port.disconnect(this);
    m_port.close();
}

bool SerialFrameReader::open() {
    close();
    m_errorString.clear();
    if (!m_port.open(QIODevice::ReadOnly)) {
        m_errorString = QStringLiteral("Não foi possível abrir a porta da leitora %1: %2")
                            .arg(m_port.portName(), m_port.errorString());
        return false;
    }
    return true;
}

void SerialFrameReader::close() {
    m_frameTimer.stop();
    m_port.close();
    // What was left of a frame belongs to no later one.
    m_splitter.flush();
}

bool SerialFrameReader::isOpen() const {
    return m_port.isOpen();
}

QString SerialFrameReader::portName() const {
    return m_port.portName();
}

QString SerialFrameReader::errorString() const {
    return m_errorString;
}

void SerialFrameReader::setFrameTimeout(int milliseconds) {
    m_frameTimer.setInterval(milliseconds);
    if (milliseconds <= 0)
        m_frameTimer.stop();
}

void SerialFrameReader::readAvailable() {
    deliver(m_splitter.feed(m_port.readAll()));
    if (m_splitter.hasPartialFrame() && m_frameTimer.interval() > 0)
        m_frameTimer.start();
    else
        m_frameTimer.stop();
}

void SerialFrameReader::deliver(const QList<FrameSplitter::Frame>& frames) {
    for (const FrameSplitter::Frame& frame : frames) {
        if (frame.ok())
            emit frameRead(QString::fromLatin1(frame.content));
        else
            emit frameRejected(frame.rejection);
    }
}

void SerialFrameReader::frameTimedOut() {
    // Bytes may wait in the system's buffer when this program was slow to look: they are read
    // first (readAvailable runs again and decides anew), and only a frame still unfinished
    // after them is given up.
    if (m_port.isOpen() && m_port.waitForReadyRead(0))
        return;
    m_port.clearError();
    deliver(m_splitter.flush());
}

void SerialFrameReader::portError(QSerialPort::SerialPortError error) {
    // A failed open is told by open(); a wait that found nothing is no failure.
    if (!m_port.isOpen() || error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    m_errorString = QStringLiteral("A leitora da porta %1 parou de responder: %2")
                        .arg(m_port.portName(), m_port.errorString());
    close();
    emit portFailed(m_errorString);
}
