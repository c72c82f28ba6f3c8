#pragma once
// The passive run's window: a small frameless window in the bottom-right corner of the work area that
// never takes the focus, draws its own caption (gradient, title cut to fit with "...", a close cross)
// and is dragged by it. The cross only hides the window; the run goes on and the companion program can
// show it again. Every 1500 ms it tells the companion that the run is alive ("app:initmonitor"), every
// 500 ms it shows the traffic. It is the run's view; the run itself is the services' (Start).
#include "sitemonitor/passive/PassiveAppServises.h"
#include "web/ui/proxy/LinkLabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QProgressBar;
class QPropertyAnimation;

namespace qx {

// The caption as it fits into `width` pixels: the whole text when it fits, else characters are taken
// while the text stays narrower than the width and the last three become "...".
QString FitCaption(const QString &text, int width, const std::function<int(const QString &)> &widthOf);

// Registers the passive run with the shell (createAndShow, doShowForm, stop, autoExitOnContinue,
// destroy) and the window with the window catalog.
void RegisterPassiveModeRun();
void RegisterPassiveWindowInCatalog();

} // namespace qx

class TPassiveModeProgress : public QWidget, public qx::PassiveView {
    Q_OBJECT
public:
    TPassiveModeProgress();
    ~TPassiveModeProgress() override;

    // Creates the process's passive-run services over this window and starts the run. `setup.view`
    // is this window; a missing link is the program's, also used for the timer's word.
    void Start(qx::PassiveSetup setup);
    // Stops the run and waits for it (bounded), then lets the services go.
    void DestroyServices();
    TPassiveAppServises *Services() const { return m_services.get(); }

    // Shows the window without activating it, on top of others when the option says so.
    void DoShowForm();
    void DoCaptionPaint(QPainter &painter);
    QRect CaptionRect() const { return m_caption; }
    QRect CloseBox() const { return m_closeBox; }

    // qx::PassiveView
    void ShowProgress1(const QString &text, int percent) override;
    void ShowProgress2(const QString &text, int percent) override;
    void BindCancel(std::function<void()> stop) override;
    bool Shown() const override { return m_shown; }
    void CloseForm() override;

    QLabel *Label1 = nullptr;
    QProgressBar *pr1 = nullptr;
    QProgressBar *pr2 = nullptr;
    QLabel *HTMLabel2 = nullptr;
    qx::LinkLabel *Button1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *VasAppButton1 = nullptr;
    QTimer Timer1;
    QTimer Timer2;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateFullyForm();
    void placeInCorner();
    // The caption bar and the close cross over the window's width; the rounded shape.
    void layoutCaption();
    void Timer1Timer();
    void Timer2Timer();

    QRect m_caption;
    QRect m_closeBox;
    bool m_closeHover = false;
    int64_t m_traffic = -1;
    bool m_shown = false;
    std::unique_ptr<qx::PassiveLink> m_ownLink;
    qx::PassiveLink *m_link = nullptr;
    std::unique_ptr<TPassiveAppServises> m_services;
    std::function<void()> m_cancel;
    QPropertyAnimation *m_fade = nullptr;
};
