#include "platform/vrmlscene.h"

#include <QFile>
#include <QFileInfo>
#include <QMatrix4x4>
#include <QQuaternion>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/memory.h"
#include "platform/vrmlbounds.h"
#include "shared/linereader.h"

namespace orv {
namespace {

// ---------------------------------------------------------------------------------
// Tokens

enum class Tok { End, Open, Close, ListOpen, ListClose, Number, Word, String };

struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    double number = 0;
};

class ParseError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Lexer {
  public:
    Lexer(const char* begin, const char* end) : p_(begin), end_(end) { Advance(); }
    const Token& Peek() const { return tok_; }
    Token Next() {
        Token t = tok_;
        Advance();
        return t;
    }
    int Line() const { return line_; }

  private:
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
    }
    static bool IsDelimiter(char c) {
        return IsSpace(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' || c == '#';
    }
    void Advance() {
        for (;;) {
            while (p_ < end_ && IsSpace(*p_)) {
                // LF, CR LF and a lone CR each end a line.
                if (*p_ == '\n' || (*p_ == '\r' && (p_ + 1 == end_ || p_[1] != '\n'))) ++line_;
                ++p_;
            }
            if (p_ < end_ && *p_ == '#') {  // a comment runs to the line's end, whatever it is
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r')
                    ++p_;
                continue;
            }
            break;
        }
        tok_ = Token{};
        if (p_ >= end_) return;
        const char c = *p_;
        switch (c) {
            case '{':
                tok_.kind = Tok::Open;
                ++p_;
                return;
            case '}':
                tok_.kind = Tok::Close;
                ++p_;
                return;
            case '[':
                tok_.kind = Tok::ListOpen;
                ++p_;
                return;
            case ']':
                tok_.kind = Tok::ListClose;
                ++p_;
                return;
            case '"': {
                const char* s = ++p_;
                while (p_ < end_ && *p_ != '"') {
                    if (*p_ == '\\' && p_ + 1 < end_) ++p_;
                    if (*p_ == '\n') ++line_;
                    ++p_;
                }
                if (p_ >= end_) throw ParseError("a text in quotes is not closed");
                tok_.kind = Tok::String;
                tok_.text = std::string_view(s, size_t(p_ - s));
                ++p_;
                return;
            }
            default:
                break;
        }
        const char* s = p_;
        while (p_ < end_ && !IsDelimiter(*p_))
            ++p_;
        tok_.text = std::string_view(s, size_t(p_ - s));
        const char* first = s;
        if (first < p_ && *first == '+') ++first;  // from_chars takes no plus sign
        if (s[0] == '+' || s[0] == '-' || s[0] == '.' || (s[0] >= '0' && s[0] <= '9')) {
            double v = 0;
            const auto r = std::from_chars(first, p_, v);
            if (r.ec == std::errc() && r.ptr == p_ && std::isfinite(v)) {
                tok_.kind = Tok::Number;
                tok_.number = v;
                return;
            }
            // Hexadecimal whole numbers (0x...) are allowed in index lists.
            if (p_ - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
                long long h = 0;
                const auto rh = std::from_chars(s + 2, p_, h, 16);
                if (rh.ec == std::errc() && rh.ptr == p_) {
                    tok_.kind = Tok::Number;
                    tok_.number = double(h);
                    return;
                }
            }
            throw ParseError("'" + std::string(tok_.text.substr(0, 40)) + "' is not a number");
        }
        for (const char* q = s; q < p_; ++q)
            if (static_cast<unsigned char>(*q) < 0x20)
                throw ParseError("the file holds characters that are not text");
        tok_.kind = Tok::Word;
    }

    const char* p_;
    const char* end_;
    Token tok_;
    int line_ = 1;
};

// ---------------------------------------------------------------------------------
// Node tree

struct Node;
using NodePtr = std::shared_ptr<const Node>;

struct Value {
    std::vector<double> numbers;
    std::vector<NodePtr> nodes;
    std::vector<std::string> words;  // TRUE/FALSE, texts
};

struct Node {
    std::string type;
    std::vector<std::pair<std::string, Value>> fields;

    // A field given twice takes its later value (coloured face sets carry an empty
    // colour index before the face list and the real one after it).
    const Value* Field(std::string_view name) const {
        for (auto it = fields.rbegin(); it != fields.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }
    const Node* Child(std::string_view name) const {
        const Value* v = Field(name);
        return v && !v->nodes.empty() ? v->nodes.front().get() : nullptr;
    }
    double Number(std::string_view name, double fallback) const {
        const Value* v = Field(name);
        return v && !v->numbers.empty() ? v->numbers.front() : fallback;
    }
    bool Bool(std::string_view name, bool fallback) const {
        const Value* v = Field(name);
        if (!v || v->words.empty()) return fallback;
        return v->words.front() == "TRUE";
    }
    const std::vector<double>* Numbers(std::string_view name) const {
        const Value* v = Field(name);
        return v ? &v->numbers : nullptr;
    }
};

class Parser {
  public:
    explicit Parser(Lexer& lex) : lex_(lex) {}

    std::vector<NodePtr> Document() {
        std::vector<NodePtr> roots;
        while (lex_.Peek().kind != Tok::End) {
            const Token t = lex_.Peek();
            if (t.kind != Tok::Word) Fail("a node was expected");
            if (t.text == "ROUTE") {  // ROUTE a.b TO c.d: animation, not shown
                for (int i = 0; i < 4; ++i)
                    lex_.Next();
                continue;
            }
            if (t.text == "PROTO" || t.text == "EXTERNPROTO") Fail("prototypes are not supported");
            if (NodePtr n = NodeStatement(0)) roots.push_back(std::move(n));
        }
        return roots;
    }

  private:
    static constexpr int kMaxDepth = 200;

    [[noreturn]] void Fail(const std::string& what) {
        throw ParseError(what + " (line " + std::to_string(lex_.Line()) + ")");
    }

    // [DEF name] Type { fields } | USE name | NULL
    NodePtr NodeStatement(int depth) {
        if (depth > kMaxDepth) Fail("nodes are nested too deeply");
        Token t = lex_.Next();
        if (t.kind != Tok::Word) Fail("a node was expected");
        if (t.text == "NULL") return nullptr;
        if (t.text == "USE") {
            const Token name = lex_.Next();
            const auto it = defs_.find(std::string(name.text));
            if (name.kind != Tok::Word || it == defs_.end())
                Fail("USE of an unknown name '" + std::string(name.text) + "'");
            return it->second;
        }
        std::string defName;
        if (t.text == "DEF") {
            const Token name = lex_.Next();
            if (name.kind != Tok::Word) Fail("DEF needs a name");
            defName = std::string(name.text);
            t = lex_.Next();
            if (t.kind != Tok::Word) Fail("a node type was expected after DEF");
        }
        auto node = std::make_shared<Node>();
        node->type = std::string(t.text);
        if (lex_.Next().kind != Tok::Open) Fail("'{' was expected after " + node->type);
        while (lex_.Peek().kind != Tok::Close) {
            const Token field = lex_.Next();
            if (field.kind == Tok::End) Fail("the file ends inside " + node->type);
            if (field.kind != Tok::Word) Fail("a field name was expected in " + node->type);
            Value v;
            FieldValue(v, depth);
            node->fields.emplace_back(std::string(field.text), std::move(v));
        }
        lex_.Next();
        if (!defName.empty()) defs_[defName] = node;
        return node;
    }

    bool NodeAhead() const {
        const Token& t = lex_.Peek();
        return t.kind == Tok::Word && t.text != "TRUE" && t.text != "FALSE";
    }

    void FieldValue(Value& v, int depth) {
        const Token& t = lex_.Peek();
        switch (t.kind) {
            case Tok::Number:
                while (lex_.Peek().kind == Tok::Number)
                    v.numbers.push_back(lex_.Next().number);
                return;
            case Tok::String:
                v.words.emplace_back(lex_.Next().text);
                return;
            case Tok::Word:
                if (NodeAhead()) {
                    if (NodePtr n = NodeStatement(depth + 1)) v.nodes.push_back(std::move(n));
                } else {
                    v.words.emplace_back(lex_.Next().text);
                }
                return;
            case Tok::ListOpen:
                lex_.Next();
                for (;;) {
                    const Token& item = lex_.Peek();
                    if (item.kind == Tok::ListClose) break;
                    if (item.kind == Tok::Number) {
                        v.numbers.push_back(lex_.Next().number);
                    } else if (item.kind == Tok::String) {
                        v.words.emplace_back(lex_.Next().text);
                    } else if (NodeAhead()) {
                        if (NodePtr n = NodeStatement(depth + 1)) v.nodes.push_back(std::move(n));
                    } else if (item.kind == Tok::Word) {
                        v.words.emplace_back(lex_.Next().text);
                    } else if (item.kind == Tok::End) {
                        Fail("the file ends inside a list");
                    } else {
                        Fail("unexpected bracket in a list");
                    }
                }
                lex_.Next();
                return;
            case Tok::End:
                Fail("the file ends where a value was expected");
            default:
                Fail("a value was expected");
        }
    }

    Lexer& lex_;
    std::map<std::string, NodePtr> defs_;
};

// ---------------------------------------------------------------------------------
// Scene building

QRgb ToRgb(double r, double g, double b) {
    auto c = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return qRgb(c(r), c(g), c(b));
}

// Shared nodes (DEF / USE) let a small file describe a huge scene: 15 groups each
// re-using the one below 4 times are a billion nodes in under a kilobyte. The scene is
// built within these bounds, far above any surface this program writes (a 2001 x 2001
// grid is 4 million points and 8 million triangles); beyond them it is refused.
constexpr size_t kMaxNodes = 1'000'000;
constexpr size_t kMaxPoints = kVrmlMaxPoints;
constexpr size_t kMaxTriangles = kVrmlMaxTriangles;
// A file that lists its shapes in full holds at most about one point or triangle for
// each of its bytes (an ElevationGrid's height "0 " is two bytes for a point and two
// triangles). Re-used shapes may multiply that, but not past this many for each byte:
// the work of reading a file stays in proportion to its size, so that a file of a few
// hundred bytes cannot ask for millions of triangles under the bounds above.
constexpr size_t kPerByte = 64;

// The bounds of a scene read from `bytes` bytes of text.
struct SceneBounds {
    size_t bytes, points, triangles;
    explicit SceneBounds(size_t textBytes)
        : bytes(textBytes),
          points(std::min(kMaxPoints, kPerByte * textBytes)),
          triangles(std::min(kMaxTriangles, kPerByte * textBytes)) {}
};
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Built in two passes over the same walk: the first only counts nodes, points and
// triangles, so a scene beyond the bounds is refused before anything is allocated for
// it; the second builds into storage reserved from those counts.
class Builder {
  public:
    Builder(VrmlScene& scene, bool countOnly, SceneBounds bounds, bool bounded = true)
        : s_(scene), counting_(countOnly), bounds_(bounds), bounded_(bounded) {}

    size_t Points() const { return points_; }
    size_t Triangles() const { return triangles_; }

    void Walk(const Node& n, const QMatrix4x4& m, int depth) {
        if (depth > kMaxWalkDepth) return;
        if (counting_) {
            // A node whose whole walk stays within the bounds is counted from its tally;
            // the walk goes into one that passes a bound to refuse it where it passes it.
            const Tally t = TallyOf(n, depth);
            if (t.nodes <= kMaxNodes - nodes_ && t.points <= bounds_.points - points_ &&
                t.triangles <= bounds_.triangles - triangles_) {
                nodes_ += t.nodes;
                points_ += t.points;
                triangles_ += t.triangles;
                return;
            }
        }
        if (++nodes_ > kMaxNodes)
            throw ParseError("the scene has more than " + std::to_string(kMaxNodes) +
                             " nodes once its shared nodes (USE) are expanded");
        if (n.type == "Shape") {
            Shape(n, m);
            return;
        }
        const QMatrix4x4 local = n.type == "Transform" ? Transformed(n, m) : m;
        ForEachChild(n, [&](const Node& c) { Walk(c, local, depth + 1); });
    }

  private:
    static constexpr int kMaxWalkDepth = 200;

    // The nodes the walk goes on to from `n`, in order.
    template <typename Visit>
    static void ForEachChild(const Node& n, const Visit& visit) {
        const std::string& t = n.type;
        if (t == "Transform" || t == "Group" || t == "Anchor" || t == "Collision" ||
            t == "Billboard") {
            if (const Value* v = n.Field("children"))
                for (const NodePtr& c : v->nodes)
                    visit(*c);
        } else if (t == "Switch") {
            const Value* v = n.Field("choice");
            const double which = n.Number("whichChoice", -1);
            if (v && which >= 0 && which < double(v->nodes.size()))
                visit(*v->nodes[size_t(which)]);
        } else if (t == "LOD") {
            const Value* v = n.Field("level");
            if (v && !v->nodes.empty()) visit(*v->nodes.front());
        }
    }

    static QMatrix4x4 Transformed(const Node& n, const QMatrix4x4& m) {
        QMatrix4x4 local = m;
        if (const auto* tr = n.Numbers("translation"); tr && tr->size() >= 3)
            local.translate(float((*tr)[0]), float((*tr)[1]), float((*tr)[2]));
        QVector3D center;
        if (const auto* c = n.Numbers("center"); c && c->size() >= 3)
            center = QVector3D(float((*c)[0]), float((*c)[1]), float((*c)[2]));
        local.translate(center);
        if (const auto* r = n.Numbers("rotation"); r && r->size() >= 4) {
            const QVector3D axis{float((*r)[0]), float((*r)[1]), float((*r)[2])};
            if (axis.lengthSquared() > 0)
                local.rotate(float((*r)[3] * 180.0 / std::numbers::pi), axis.normalized());
        }
        if (const auto* sc = n.Numbers("scale"); sc && sc->size() >= 3)
            local.scale(float((*sc)[0]), float((*sc)[1]), float((*sc)[2]));
        local.translate(-center);
        return local;
    }

    // What the walk of a node adds to the counts, each held at the largest size_t
    // rather than wrapping. A shared node re-used a million times is met again and again
    // at the same few depths: it is tallied once for each, so that a small file cannot
    // make the count pass walk a huge scene only to refuse it.
    struct Tally {
        size_t nodes = 0, points = 0, triangles = 0;
        void Add(const Tally& o) {
            constexpr size_t kMost = std::numeric_limits<size_t>::max();
            nodes = std::min(nodes, kMost - o.nodes) + o.nodes;
            points = std::min(points, kMost - o.points) + o.points;
            triangles = std::min(triangles, kMost - o.triangles) + o.triangles;
        }
    };
    Tally TallyOf(const Node& n, int depth) {
        if (depth > kMaxWalkDepth) return {};
        const auto key = std::make_pair(&n, depth);
        if (const auto it = tallies_.find(key); it != tallies_.end()) return it->second;
        Tally t{1, 0, 0};
        if (n.type == "Shape") {
            Builder one(s_, true, bounds_, false);
            one.Shape(n, QMatrix4x4());
            t.points = one.points_;
            t.triangles = one.triangles_;
        } else {
            ForEachChild(n, [&](const Node& c) { t.Add(TallyOf(c, depth + 1)); });
        }
        tallies_.emplace(key, t);
        return t;
    }

    void Shape(const Node& n, const QMatrix4x4& m) {
        QRgb material = ToRgb(0.8, 0.8, 0.8);
        if (const Node* app = n.Child("appearance"))
            if (const Node* mat = app->Child("material"))
                if (const auto* d = mat->Numbers("diffuseColor"); d && d->size() >= 3)
                    material = ToRgb((*d)[0], (*d)[1], (*d)[2]);
        const Node* g = n.Child("geometry");
        if (!g) return;
        if (g->type == "ElevationGrid") ElevationGrid(*g, m, material);
        if (g->type == "IndexedFaceSet") FaceSet(*g, m, material);
    }

    static const std::vector<double>* Colours(const Node& g) {
        const Node* c = g.Child("color");
        return c ? c->Numbers("color") : nullptr;
    }
    static QRgb ColourAt(const std::vector<double>* cols, double index, QRgb fallback) {
        if (!cols || index < 0 || (index + 1) * 3 > double(cols->size())) return fallback;
        const size_t i = size_t(index) * 3;
        return ToRgb((*cols)[i], (*cols)[i + 1], (*cols)[i + 2]);
    }

    void Count(size_t points, size_t triangles) {
        points_ += points;
        triangles_ += triangles;
        if (!bounded_) return;
        if (points_ > bounds_.points) Refuse(bounds_.points, kMaxPoints, "points");
        if (triangles_ > bounds_.triangles) Refuse(bounds_.triangles, kMaxTriangles, "triangles");
    }
    [[noreturn]] void Refuse(size_t bound, size_t most, const char* what) const {
        std::string why = "the scene has more than " + std::to_string(bound) + " " + what;
        if (bound < most)
            why += " once its shared nodes (USE) are expanded, over " + std::to_string(kPerByte) +
                   " for each of the file's " + std::to_string(bounds_.bytes) +
                   " bytes: a file that re-uses its shapes that often is not shown";
        throw ParseError(why);
    }
    int AddPoint(const QMatrix4x4& m, double x, double y, double z) {
        s_.points.push_back(m.map(QVector3D(float(x), float(y), float(z))));
        return int(s_.points.size() - 1);
    }
    void AddTriangle(const std::array<int, 3>& t, const std::array<QRgb, 3>& c) {
        s_.triangles.push_back(t);
        s_.colours.push_back(c);
    }

    void ElevationGrid(const Node& g, const QMatrix4x4& m, QRgb material) {
        const double xd = g.Number("xDimension", 0), zd = g.Number("zDimension", 0);
        if (!(xd >= 2 && zd >= 2) || xd * zd > 5e7) return;
        const int nx = int(xd), nz = int(zd);
        const auto* h = g.Numbers("height");
        if (!h || h->size() < size_t(nx) * size_t(nz)) return;  // a cut-off height list
        if (counting_) {
            Count(size_t(nx) * size_t(nz), 2 * size_t(nx - 1) * size_t(nz - 1));
            return;
        }
        const double xs = g.Number("xSpacing", 1), zs = g.Number("zSpacing", 1);
        const auto* cols = Colours(g);
        const bool perVertex = g.Bool("colorPerVertex", true);
        const int base = int(s_.points.size());
        for (int j = 0; j < nz; ++j)
            for (int i = 0; i < nx; ++i)
                AddPoint(m, i * xs, (*h)[size_t(j) * nx + i], j * zs);
        for (int j = 0; j + 1 < nz; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                const int a = base + j * nx + i, b = a + 1, c = a + nx, d = c + 1;
                auto vc = [&](int idx) {
                    return ColourAt(perVertex ? cols : nullptr, idx - base, material);
                };
                const QRgb face = perVertex ? material : ColourAt(cols, j * (nx - 1) + i, material);
                if (perVertex) {
                    AddTriangle({a, b, c}, {vc(a), vc(b), vc(c)});
                    AddTriangle({b, d, c}, {vc(b), vc(d), vc(c)});
                } else {
                    AddTriangle({a, b, c}, {face, face, face});
                    AddTriangle({b, d, c}, {face, face, face});
                }
            }
    }

    void FaceSet(const Node& g, const QMatrix4x4& m, QRgb material) {
        const Node* coord = g.Child("coord");
        const auto* pts = coord ? coord->Numbers("point") : nullptr;
        const auto* idx = g.Numbers("coordIndex");
        if (!pts || !idx) return;
        const size_t np = pts->size() / 3;
        const int base = int(s_.points.size());
        if (!counting_)
            for (size_t i = 0; i < np; ++i)
                AddPoint(m, (*pts)[3 * i], (*pts)[3 * i + 1], (*pts)[3 * i + 2]);
        size_t triangles = 0;
        const auto* cols = Colours(g);
        const auto* cidx = g.Numbers("colorIndex");
        if (cidx && cidx->empty()) cidx = nullptr;
        const bool perVertex = g.Bool("colorPerVertex", true);

        size_t start = 0, face = 0;
        for (size_t k = 0; k <= idx->size(); ++k) {
            if (k < idx->size() && (*idx)[k] >= 0) continue;
            // Positions start..k-1 form one polygon; split it into a fan.
            bool valid = k - start >= 3;
            for (size_t q = start; q < k && valid; ++q)
                valid = (*idx)[q] < double(np) && (*idx)[q] == std::floor((*idx)[q]);
            if (valid && counting_) {
                triangles += k - start - 2;
            } else if (valid) {
                auto corner = [&](size_t q) -> QRgb {
                    if (!cols) return material;
                    if (!perVertex) {
                        const double ci =
                            cidx ? (face < cidx->size() ? (*cidx)[face] : -1) : double(face);
                        return ColourAt(cols, ci, material);
                    }
                    const double ci = cidx ? (q < cidx->size() ? (*cidx)[q] : -1) : (*idx)[q];
                    return ColourAt(cols, ci, material);
                };
                for (size_t q = start + 1; q + 1 < k; ++q)
                    AddTriangle({base + int((*idx)[start]), base + int((*idx)[q]),
                                 base + int((*idx)[q + 1])},
                                {corner(start), corner(q), corner(q + 1)});
            }
            if (k - start > 0) ++face;
            start = k + 1;
        }
        if (counting_) Count(np, triangles);
    }

    VrmlScene& s_;
    const bool counting_;
    const SceneBounds bounds_;
    const bool bounded_;  // a count that passes a bound is refused
    size_t nodes_ = 0, points_ = 0, triangles_ = 0;
    std::map<std::pair<const Node*, int>, Tally> tallies_;
};

void ComputeBounds(VrmlScene& s) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    QVector3D lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (const auto& t : s.triangles)
        for (int i : t) {
            const QVector3D& p = s.points[size_t(i)];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        }
    if (s.triangles.empty()) lo = hi = QVector3D();
    s.min = lo;
    s.max = hi;
}

}  // namespace

namespace {

enum class Parsed { Read, Refused, NoMemory };

// Parses `text` into `out`. With `memoryLeft` (the bytes new allocations may still take),
// a scene whose storage would not fit is given up as NoMemory before it is made, its size
// in `sceneBytes`; running out of memory anywhere is NoMemory too.
Parsed Parse(const QByteArray& text, VrmlScene& out, QString* error, std::uint64_t (*memoryLeft)(),
             double* sceneBytes) {
    out.clear();
    auto fail = [&](const QString& why) {
        out.clear();
        if (error) *error = why;
        return Parsed::Refused;
    };
    const char* b = text.constData();
    const char* e = b + text.size();
    if (e - b >= 3 && std::string_view(b, 3) == "\xEF\xBB\xBF") b += 3;  // byte-order mark
    if (!std::string_view(b, size_t(e - b)).starts_with("#VRML V2.0"))
        return fail(
            QStringLiteral("not a VRML 2.0 file (the first line is not \"#VRML V2.0 utf8\")"));
    try {
        Lexer lex(b, e);
        Parser parser(lex);
        const std::vector<NodePtr> roots = parser.Document();
        QMatrix4x4 identity;
        const SceneBounds bounds(size_t(e - b));
        Builder counter(out, true, bounds);
        for (const NodePtr& n : roots)
            counter.Walk(*n, identity, 0);
        const double scene = double(counter.Points()) * sizeof(QVector3D) +
                             double(counter.Triangles()) *
                                 (sizeof(std::array<int, 3>) + sizeof(std::array<QRgb, 3>));
        if (sceneBytes) *sceneBytes = scene;
        if (memoryLeft) {
            const std::uint64_t left = memoryLeft();
            if (left > 0 && scene > double(left)) {
                out.clear();
                return Parsed::NoMemory;
            }
        }
        out.points.reserve(counter.Points());
        out.triangles.reserve(counter.Triangles());
        out.colours.reserve(counter.Triangles());
        Builder builder(out, false, bounds);
        for (const NodePtr& n : roots)
            builder.Walk(*n, identity, 0);
    } catch (const ParseError& ex) {
        return fail(QString::fromStdString(ex.what()));
    } catch (const std::bad_alloc&) {
        out.clear();
        return Parsed::NoMemory;
    }
    for (const QVector3D& p : out.points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return fail(QStringLiteral("the file holds coordinates out of range"));
    ComputeBounds(out);
    if (error) error->clear();
    return Parsed::Read;
}

// The memory a file's text and its parsed nodes take, for each byte of the file: the text
// itself, and its numbers as doubles (a number and its blank take from 2 bytes of text,
// and a list may hold twice its numbers while it grows).
constexpr double kTextAndNodesPerByte = 3;

}  // namespace

bool ParseVrml(const QByteArray& text, VrmlScene& out, QString* error) {
    switch (Parse(text, out, error, nullptr, nullptr)) {
        case Parsed::Read:
            return true;
        case Parsed::NoMemory:
            if (error) *error = QStringLiteral("the file is too large to show");
            return false;
        case Parsed::Refused:
            break;
    }
    return false;
}

bool ReadVrmlFile(const QString& path, VrmlScene& out, QString* error) {
    out.clear();
    auto fail = [&](const QString& why) {
        out.clear();
        if (error) *error = path + QStringLiteral(": ") + why;
        return false;
    };
    // Only a plain file: a folder reads as nothing and a device such as /dev/zero
    // without end.
    const QFileInfo info(path);
    if (!info.exists()) return fail(QStringLiteral("the file does not exist"));
    if (!info.isFile()) return fail(QStringLiteral("not a file"));
    if (info.size() > kMaxFileBytes) return fail(QStringLiteral("the file is too large to show"));
    // The text and its nodes are what the reading takes before the scene's size is known;
    // the scene's own storage is checked once its points and triangles are counted.
    double need = kTextAndNodesPerByte * double(info.size());
    auto noMemory = [&] {
        out.clear();
        if (error)
            *error = QString::fromStdString(
                NotEnoughMemory(path.toStdString(), need,
                                "Close other programs, and show it again; nothing is shown.")
                    .what());
        return false;
    };
    if (const std::uint64_t left = AvailableMemoryBytes(); left > 0 && need > double(left))
        return noMemory();
    // Read through the shared line reader (LF, CR LF or lone CR ends, bounded lines, text
    // only) and handed to the parser with LF ends.
    try {
        QByteArray text;
        text.reserve(static_cast<qsizetype>(info.size()) + 1);
        ForEachFileLine(path.toStdString(), "VRML file", [&](std::string_view line) {
            text.append(line.data(), static_cast<qsizetype>(line.size()));
            text.append('\n');
        });
        double scene = 0;
        const Parsed parsed = Parse(text, out, error, &AvailableMemoryBytes, &scene);
        need += scene;
        if (parsed == Parsed::NoMemory) return noMemory();
        if (parsed == Parsed::Refused) return fail(error ? *error : QString());
    } catch (const TextFileError& e) {
        return fail(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        return noMemory();
    }
    if (out.empty()) return fail(QStringLiteral("the file holds no shape to show"));
    return true;
}

}  // namespace orv
