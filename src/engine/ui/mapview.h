#pragma once
// A plot document's page on screen: the maps as the renderer draws them, zoomed with the
// wheel (about the pointer) and panned by dragging (the middle button always, the left
// one when not digitising). It reports the map coordinates under the pointer and, in
// digitise mode, the map point of each left click on a map; clicks outside every map
// report nothing.
//
// While a digitising prompt waits on one map (the target), every position on a page
// holding that map takes the target's coordinates, also over another map and outside
// the target's frame, where its axes continue; on a page without it clicks are refused.
// Over the page it draws the digitise tool's points: a numbered mark for each, a line
// through each group in order.
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "engine/automation/documents.h"
#include "engine/plot/render.h"
#include "engine/ui/digitlist.h"

namespace orv::engine {

class MapView : public QWidget {
    Q_OBJECT
  public:
    MapView(std::shared_ptr<PlotDocument> doc, QWidget* parent = nullptr);

    PlotDocument& Document() const { return *doc_; }
    const plot::PageView& View() const { return view_; }

    // Shows the whole page (the sheet and every shape); the view follows the window's
    // size until the user zooms or pans.
    void FitPage();
    // Shows `box` (page units) as large as the view allows, following the size likewise.
    void FitBox(const plot::Box& box);
    // Zooms by `factor` keeping the page point under `pixel` where it is.
    void ZoomAt(QPointF pixel, double factor);
    void PanBy(QPointF pixels);

    // The map under a widget position, with the position's map coordinates.
    std::optional<plot::MapHit> HitAt(QPointF pixel) const;
    // The width of one screen pixel in the map's units (the larger of x and y).
    double PixelSize(const plot::Map& map) const;

    void SetDigitising(bool on);

    // The map the waiting prompt asks about (null: none; the map under the pointer counts).
    void SetTarget(std::shared_ptr<const plot::Map> map);
    bool ShowsTarget() const;
    // The digitised points to draw, in the coordinates of `map` (drawn only when this
    // page holds it; null or no groups: nothing).
    void SetMarks(std::shared_ptr<const plot::Map> map, DigitGroups groups);
    // Where each mark stands on the widget now (empty when none is drawn), in the
    // marks' order; for tests and the screenshots' reader.
    struct ShownMark {
        int number;
        QPointF pixel;
    };
    std::vector<ShownMark> ShownMarks() const;

    // The page changed: draw it again (and fit it again while the user has not zoomed).
    void PageChanged();

  signals:
    // The pointer moved: the map under it, or none.
    void Hovered(std::optional<plot::MapHit> hit, double pixelSize);
    // A digitising click on a map.
    void MapClicked(plot::MapHit hit, double pixelSize);
    // A digitising click on a page that does not hold the target.
    void ClickRefused();

  protected:
    void paintEvent(QPaintEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
    void hideEvent(QHideEvent* ev) override;
    void wheelEvent(QWheelEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void leaveEvent(QEvent* ev) override;

  private:
    bool Holds(const plot::Map* map) const;
    void DrawMarks(QPainter& p) const;

    std::shared_ptr<PlotDocument> doc_;
    std::shared_ptr<const plot::Map> target_;
    std::shared_ptr<const plot::Map> marksMap_;
    DigitGroups marks_;
    plot::PageView view_;
    bool followSize_ = true;  // fitted, and refitted on resize, until the user zooms or pans
    std::optional<plot::Box> fitBox_;  // what is fitted: a box, or the whole page
    bool digitising_ = false;
    QImage rendered_;  // the page as drawn for the current view and size
    bool stale_ = true;
    std::optional<QPointF> dragFrom_;
};

}  // namespace orv::engine
