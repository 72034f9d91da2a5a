#pragma once

#include "platform/widgets/ScreenFrame.h"

class Connection;

// The months in pictures: deposits and custody per month, returns per reason, cheques captured
// per day; each printable and exportable.
class TfrmGraficos : public ScreenFrame {
    Q_OBJECT
public:
    explicit TfrmGraficos(Connection* cnx, QWidget* parent = nullptr);
    ~TfrmGraficos() override;

private:
    Connection* m_cnx;
};
