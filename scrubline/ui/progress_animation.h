#pragma once

#include <QTimer>
#include <QWidget>

namespace scrubline {

// A small looping picture of the work going on, drawn frame by frame.
class ProgressAnimation : public QWidget {
    Q_OBJECT

public:
    enum Kind { FindFile, CopyFiles, CopyFile };

    static constexpr int FrameCount = 24;

    explicit ProgressAnimation(QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    // Shows the kind's stop frame until played.
    void setKind(Kind kind);
    void play();
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }
    void setFrame(int frame);

    QSize sizeHint() const override { return {48, 50}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();

    QTimer m_timer;
    Kind m_kind = FindFile;
    int m_frame = FrameCount - 1;
};

}  // namespace scrubline
