#include "dashboard/ufrmGraficos.h"

TfrmGraficos::TfrmGraficos(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral("Gráficos"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmGraficos"));
}

TfrmGraficos::~TfrmGraficos() {
    disconnectChildren();
}
