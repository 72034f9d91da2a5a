#include "dashboard/ufrmResumo.h"

#include "dashboard/ufrmGraficos.h"
#include "platform/widgets/Guarded.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

std::function<void(TfrmResumo::Destino, int)> TfrmResumo::abreLote;

TfrmResumo::TfrmResumo(Connection* cnx, QWidget* parent)
    : ScreenFrame(QStringLiteral("Resumo do dia"), parent), m_cnx(cnx) {
    setObjectName(QStringLiteral("frmResumo"));
    btnGraficos = new QPushButton(QStringLiteral("Gráficos"), this);
    btnGraficos->setObjectName(QStringLiteral("btnGraficos"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGraficos);
    body()->addLayout(buttons);
    connect(btnGraficos, &QPushButton::clicked, this, guard(this, &TfrmResumo::btnGraficosClick));
}

TfrmResumo::~TfrmResumo() {
    disconnectChildren();
}

void TfrmResumo::btnGraficosClick() {
    TfrmGraficos graficos(m_cnx, this);
    graficos.exec();
}
