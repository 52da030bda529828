/*
 * Holds the temperature chart and a text notice in one layout and shows one in place of the other.
 * showLog hands a log to the chart and brings it forward, while showNoLog puts the notice there
 * and disables saving. No separate flag records which is up: showsLog reads it from the chart's
 * own hidden state. Saving asks askImagePath_ for a path, renders the chart widget to PNG bytes in
 * memory and only then writes the file.
 */
#include "app/recorder/chart_window.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/recorder/chart_widget.h"
#include "app/shared/error_box.h"
#include "app/shared/secondary_window.h"
#include "app/shared/window_keys.h"
#include "app/shared/window_layout.h"
#include "model/wall_time.h"
#include "report/file_suffix.h"
#include "report/report_file.h"

namespace kalorvis {

const QString ChartWindow::kNoLogText = QStringLiteral(
    "Okno raportu nie zawiera już pomiarów: wykres pojawi się po pobraniu danych "
    "albo otwarciu raportu.");

ChartWindow::ChartWindow(ErrorBox& errorBox, LocaleInfo locale, QWidget* parent)
    : QWidget(parent, Qt::Window),
      errorBox_(errorBox),
      locale_(std::move(locale)),
      imageDialog_(QStringLiteral("ImageSaveDialog"), QStringLiteral("Zapisz obraz"),
                   QStringLiteral("PNG (*.png)"), QStringLiteral("png")) {
    setUpSecondaryWindow(this, QStringLiteral("ChartWindow"), QStringLiteral("Wykres temperatury"));
    // The chart reads best in the desktop's usual font, not the small one of
    // the recorder's panels.
    setFont(QFont());

    chart_ = new ChartWidget(this);
    noLog_ = new QLabel(kNoLogText, this);
    noLog_->setObjectName(QStringLiteral("noLogLabel"));
    noLog_->setAlignment(Qt::AlignCenter);
    noLog_->setWordWrap(true);
    noLog_->hide();
    saveButton_ = new QPushButton(QStringLiteral("Zapisz obraz..."), this);
    saveButton_->setObjectName(QStringLiteral("saveImageButton"));
    saveButton_->setAutoDefault(false);
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveImage(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(6), scaled(6), scaled(6), scaled(6));
    // Chart and notice both have stretch 1. A layout gives a hidden widget no room, so whichever
    // is shown fills the space above the button.
    layout->addWidget(chart_, 1);
    layout->addWidget(noLog_, 1);
    layout->addLayout(buttons);
    resize(scaled(800), scaled(500));
    answerWindowKeys(this);

    askImagePath_ = [this](const QString& proposedName) {
        return imageDialog_.ask(this, proposedName);
    };
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::showLog(LogChart chart) {
    chart_->setLog(std::move(chart), locale_.decimalSeparator);
    noLog_->hide();
    chart_->show();
    saveButton_->setEnabled(true);
}

void ChartWindow::showNoLog() {
    chart_->hide();
    noLog_->show();
    saveButton_->setEnabled(false);
}

// isHidden() rather than isVisible(): the answer stays true while the window itself is closed or
// not yet shown, as long as the chart was not hidden.
bool ChartWindow::showsLog() const {
    return !chart_->isHidden();
}

// grab() renders the widget at its present size, so resizing the window changes the size of the
// picture.
QByteArray ChartWindow::pngBytes() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    chart_->grab().save(&buffer, "PNG");
    return bytes;
}

void ChartWindow::saveImage() {
    if (!showsLog()) return;  // nothing drawn, nothing to save
    QString proposed = QStringLiteral("wykres.png");
    // The proposed name carries the date of the first sample in log order, which need not be the
    // earliest. A first sample of 7 March 2024 gives wykres-2024-03-07.png; a log without samples
    // keeps wykres.png.
    if (!chart_->log().samples.empty()) {
        const SampleTime& t = chart_->log().samples.front().time;
        char name[48];
        std::snprintf(name, sizeof name, "wykres-%04d-%02d-%02d.png", t.year, t.month, t.day);
        proposed = QString::fromLatin1(name);
    }
    const auto path = askImagePath_(proposed);
    if (!path) return;
    // Written the way reports are: a complete file or the old one.
    const QByteArray bytes = pngBytes();
    try {
        // The string_view only points into bytes, which therefore has to live until the write
        // returns.
        writeWholeFileOrThrow(
            withSuffixIfNone(*path, "png"),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const ReportFileError& error) {
        showError(errorBox_, error);
    }
}

}  // namespace kalorvis
