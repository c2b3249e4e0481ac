#pragma once
// The version-8 objects of a plot document as the automation link hands them out, and
// the chains that reach them:
//
//   Document     Name, FullName, Save, SaveAs(FileName), Close, Cells(Cell);
//                a plot also Shapes, DefaultFont
//   Shapes       AddReliefMap / AddContourMap / AddImageMap / AddSurface(GridFileName),
//                AddText(X, Y, Text), Count, Item(Index)
//   MapFrame     Left, Top, XLength, YLength, xMapPerPU, yMapPerPU, zMapPerPU, Name;
//                a surface also LightAzimuth, LightZenith, ViewProjection, ViewRotation,
//                ViewTilt; Axes(Index), Overlays(Index), ScaleBars
//   Axis         ShowLabels, MajorTickType, AxisLine (a LineFormat: Style)
//   Overlay      HLightAngle, VLightAngle (relief), ShowColorScale (contour, image)
//   ScaleBars    Add, Count, Item(Index)
//   ScaleBar     CycleSpacing, LabelIncrement, NumCycles, Left, Top
//   Font         HAlign, VAlign, Size (points)
//   Text         X, Y, Text, Name
//
// In C++ the same objects are typed (PlotDocument, plot::Map, plot::Axis, ...); these
// wrappers let the version-8 binder follow a chain written as the callers write it:
//   auto doc = app.v8("Documents.Item", {{"Index", app.v8("ActiveDocument.Name", {})}});
//   auto map = V8Get(doc, "Shapes.AddReliefMap", {{"GridFileName", grid}});
//   V8Set(map, "Overlays(1).HLightAngle", 135.0);
//   V8Set(map, "Axes(1).AxisLine.Style", "Invisible");
//   auto bar = V8Get(map, "ScaleBars.Add");
// Members and names match without regard to letter case. Every failure throws
// AutomationError naming the object's member (and the file or value at fault).
#include <memory>
#include <string>
#include <vector>

#include "engine/automation/documents.h"
#include "engine/automation/variant.h"

namespace orv::engine {

// The automation objects of typed plot parts (each keeps its document alive).
Variant MapObject(const std::shared_ptr<PlotDocument>& doc, const std::shared_ptr<plot::Map>& map);
Variant TextObject(const std::shared_ptr<PlotDocument>& doc,
                   const std::shared_ptr<plot::Text>& text);
Variant ShapesObject(const std::shared_ptr<PlotDocument>& doc);

// Follows `chain` ("Shapes.AddReliefMap", "Axes(1).AxisLine.Style") from `object`:
// every member but the last is read with the arguments in its parentheses (numbers or
// "quoted texts"); the last is read or called with those and `named`.
Variant V8Get(const Variant& object, const std::string& chain,
              const std::vector<NamedArg>& named = {});
// Sets the last member of `chain` to `value`.
void V8Set(const Variant& object, const std::string& chain, const Variant& value);

}  // namespace orv::engine
