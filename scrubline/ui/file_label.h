#pragma once

#include "scrubline/search/path_shortener.h"

#include <QLabel>

namespace scrubline {

// A one-line label showing a file path shortened to its width. The caption is computed:
// set FileName, never the text.
class TFileLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ fileName WRITE setFileName)
    Q_PROPERTY(QString Separator READ separator WRITE setSeparator)

public:
    explicit TFileLabel(QWidget* parent = nullptr);

    QString fileName() const { return m_shortener.fileName(); }
    void setFileName(const QString& fileName);
    QString separator() const { return m_shortener.separator(); }
    void setSeparator(const QString& separator);
    TDirection direction() const { return m_direction; }
    void setDirection(TDirection direction);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using QLabel::setText;
    void recompute();

    PathShortener m_shortener{QString(), QStringLiteral("\\")};
    TDirection m_direction = drFromLeft;
};

}  // namespace scrubline
