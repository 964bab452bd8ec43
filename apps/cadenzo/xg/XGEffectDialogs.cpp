/*
 * Builds the two effect dialogues over a TXGValueSource. The parameters dialogue wraps a
 * TParameterGrid under a caption naming the effect and its current type, with only a Close button,
 * so it stores nothing itself. The control dialogue makes one slider per control depth. Each
 * slider starts from the source's value and shows the source's text for it. Moving a slider only
 * changes that text; accept writes every slider back through Store before closing.
 */
#include "apps/cadenzo/xg/XGEffectDialogs.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "apps/cadenzo/xg/XGGrid.h"
#include "apps/cadenzo/xg/XGValueSource.h"

namespace cadenzo {

QString TEffectParamsDlg::Caption(const TXGValueSource& source, TEffectType effect) {
    const XGEffectInfo& info = XGEffect(effect);
    // The block instance comes from the editor state. A negative result means the memory holds
    // none of the listed types, and the caption then ends in "?".
    const int type = source.Memory().FindEffectType(effect, source.State().InstanceOf(info.Block));
    return QString::fromUtf8(info.Name) + " Parameters for " +
           (type >= 0 ? QString::fromUtf8(info.Types[type].Name) : QString("?"));
}

TEffectParamsDlg::TEffectParamsDlg(TXGValueSource& source, TEffectType effect, QWidget* parent)
    : QDialog(parent), grid_(new TParameterGrid(source, effect)) {
    setObjectName("EffectParameters");
    setWindowTitle(Caption(source, effect));
    grid_->setObjectName("ParameterGrid");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The width is fixed at 640; the height is whatever the grid and the button row ask for.
    resize(640, sizeHint().height());
}

TVariationControlDlg::TVariationControlDlg(TXGValueSource& source, TEffectType effect,
                                           QWidget* parent)
    : QDialog(parent), source_(source), effect_(effect) {
    setObjectName("VariationControl");
    setWindowTitle("Variation Control");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const TXGParamTables block = XGEffect(effect).Block;
    // A depth reads as a signed offset from 64, for the insertion effects as well.
    const int rule = 10;
    for (int depth = 0; depth < XGControlDepthCount; ++depth) {
        // Each depth is one value (size 1) in the effect's block, at the position
        // XGControlDepthPosition gives for this effect and depth.
        const TParamAddress address{block, XGControlDepthPosition(effect, depth), 1};
        auto* label = new QLabel(QString::fromUtf8(XGControlDepthCaptions[depth]));
        auto* bar = new QSlider(Qt::Horizontal);
        auto* text = new QLabel;
        bar->setObjectName(QString("DepthBar%1").arg(depth + 1));
        bar->setRange(0, 127);
        bar->setPageStep(8);
        bar->setMinimumWidth(200);
        // The text column is sized for the widest reading plus spacing, so the layout does not
        // jump as the slider moves.
        text->setMinimumWidth(text->fontMetrics().horizontalAdvance("-64  "));
        label->setBuddy(bar);
        // This is connected before the initial setValue so the text follows the slider from the
        // start. It only shows the value; the memory is written in accept.
        connect(bar, &QSlider::valueChanged, this, [this, text, address, rule](int value) {
            text->setText(QString::fromStdString(source_.Text(address, value, rule)));
        });
        bar->setValue(source.Value(address));
        // This is set explicitly because setValue emits no valueChanged when the stored value
        // equals the slider's starting 0.
        text->setText(QString::fromStdString(source.Text(address, bar->value(), rule)));
        grid->addWidget(label, depth, 0);
        grid->addWidget(bar, depth, 1);
        grid->addWidget(text, depth, 2);
        bars_[static_cast<size_t>(depth)] = bar;
        texts_[static_cast<size_t>(depth)] = text;
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Stores every depth from its slider, changed or not, then closes. Cancel goes to reject and
// stores none.
void TVariationControlDlg::accept() {
    const TXGParamTables block = XGEffect(effect_).Block;
    for (int depth = 0; depth < XGControlDepthCount; ++depth)
        source_.Store({block, XGControlDepthPosition(effect_, depth), 1},
                      bars_[static_cast<size_t>(depth)]->value());
    QDialog::accept();
}

}  // namespace cadenzo
