// Writes the game's icons as SVG files: currency and items, the touch pad's controls, badges,
// the menus' buttons, mission buildings and type marks, shop packs (each offer of
// data/shop.json shows the guns of data/guns.json it gives, as gunicons renders them), HUD
// markers and the menu's city map. render.sh turns them into PNGs at build time. Everything
// is drawn from code and a fixed seed: same sources, same bytes.
//
// usage: icongen GUNS_JSON SHOP_JSON OUT_DIR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// ---- [SECTION] SVG helpers

// Keeps numbers short and the same on every machine.
std::string num(double v) {
    // One decimal is kept, so 12.34 becomes 12.3 and 0.04 becomes 0. A value that needs finer
    // steps has to be formatted by its caller, as cash_pack does with its scale.
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    std::string s = b;
    // "40.0" is cut to "40", while "7.7" keeps its decimal. A small negative such as -0.04 prints
    // as "-0.0" and leaves this step as "-0", which the return below turns into "0".
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s == "-0" ? "0" : s;
}

// A dark halo round every shape, so a white glyph reads over a bright street as well as
// over a dark panel.
std::string halo_filter(double radius) {
    // The shape's alpha is widened by the radius, blurred by 0.6 of it, thinned to 55% and used to
    // cut a flat dark fill; the untouched drawing is then merged on top. At radius 6 the blur is
    // 3.6. The filter area reaches 20% past the group's bounding box on each side, and a halo
    // wider than that is cut off.
    return "<defs><filter id=\"halo\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"140%\">"
           "<feMorphology in=\"SourceAlpha\" operator=\"dilate\" radius=\"" + num(radius) + "\" result=\"d\"/>"
           "<feGaussianBlur in=\"d\" stdDeviation=\"" + num(radius * 0.6) + "\" result=\"b\"/>"
           "<feComponentTransfer in=\"b\" result=\"s\"><feFuncA type=\"linear\" slope=\"0.55\"/></feComponentTransfer>"
           "<feFlood flood-color=\"#06080b\"/><feComposite in2=\"s\" operator=\"in\"/>"
           "<feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge></filter></defs>";
}

// Wraps a body in a complete SVG document. The viewBox equals the pixel size, so bodies are drawn
// in plain canvas units. A positive halo puts the whole body in one filtered group, so touching
// shapes share one halo instead of darkening each other; 0 leaves the body bare. The defs go
// outside that group, ahead of the shapes that refer to them by id.
std::string svg(int w, int h, const std::string& body, double halo = 6.0, const std::string& defs = "") {
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
      << ' ' << h << "\">";
    o << defs;
    if (halo > 0.0) o << halo_filter(halo) << "<g filter=\"url(#halo)\">" << body << "</g>";
    else o << body;
    o << "</svg>\n";
    return o.str();
}

// The path data, fill and extra attributes go in verbatim, without escaping, so they must already
// be valid inside double-quoted XML attributes.
std::string path(const std::string& d, const std::string& fill, const std::string& extra = "") {
    return "<path d=\"" + d + "\" fill=\"" + fill + "\"" + (extra.empty() ? "" : " " + extra) + "/>";
}

std::string stroke(const std::string& d, const std::string& colour, double width, const std::string& extra = "") {
    // XML does not allow the same attribute twice in one element, so the round cap is left out
    // when the caller brings its own. The line join has no such test: extra must not set
    // stroke-linejoin.
    const bool own_cap = extra.find("stroke-linecap") != std::string::npos;
    return "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + num(width) + "\"" +
           (own_cap ? "" : " stroke-linecap=\"round\"") + " stroke-linejoin=\"round\"" + (extra.empty() ? "" : " " + extra) +
           "/>";
}

// With only rx written, SVG uses the same radius for ry, so r rounds the corners evenly and 0
// leaves them square.
std::string rect(double x, double y, double w, double h, const std::string& fill, double r = 0,
                 const std::string& extra = "") {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) + "\" rx=\"" +
           num(r) + "\" fill=\"" + fill + "\"" + (extra.empty() ? "" : " " + extra) + "/>";
}

// For a ring the fill is "none" and the stroke comes through extra. The stroke straddles r:
// pad_ring's radius of 118 with a width of 7 reaches out to 121.5, inside the canvas's 128.
std::string circle(double cx, double cy, double r, const std::string& fill, const std::string& extra = "") {
    return "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" fill=\"" + fill + "\"" +
           (extra.empty() ? "" : " " + extra) + "/>";
}

// SVG applies a transform list from right to left. The callers that scale about a point rely on
// this: the last translate brings the point to the origin, and the first one carries it to its
// place.
std::string group(const std::string& transform, const std::string& body) {
    return "<g transform=\"" + transform + "\">" + body + "</g>";
}

// Small deterministic generator for the map's blocks.
struct Lcg {
    // The whole state, advanced by each call to next(). The unsigned arithmetic wraps modulo 2^32
    // by definition, so overflow is part of the sequence.
    std::uint32_t s;
    std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
    // The low bits of a generator with a power-of-two modulus repeat after short cycles, so the
    // bottom 8 are dropped. The 24 left are divided by 2^24, giving 0 up to but not including 1;
    // range() therefore stays below b.
    double unit() { return static_cast<double>(next() >> 8) / static_cast<double>(1u << 24); }
    double range(double a, double b) { return a + (b - a) * unit(); }
};

// ---- [SECTION] pad controls: white glyphs on a 256 x 256 canvas

const char* kGlyph = "#ffffff";

std::string pad_fire() {
    // A cartridge: the head apart from the case.
    std::string b;
    // Drawn upright about x = 128 and then leant 35 degrees clockwise. The head ends at y 98 and
    // the case starts at 106, so the parts stay separate by an 8-unit gap, not by colour.
    b += path("M128,22 Q166,44 166,98 H90 Q90,44 128,22 Z", kGlyph);
    b += rect(90, 106, 76, 100, kGlyph, 4);
    b += rect(82, 212, 92, 22, kGlyph, 4);
    return group("rotate(35 128 128)", b);
}

std::string pad_aim() {
    std::string b;
    // The ring covers radii 67 to 85 and the four ticks cross it: the top one runs from y 18 to
    // 70, while the ring there lies between 43 and 61. The space round the centre dot stays open.
    b += circle(128, 128, 76, "none", "stroke=\"#fff\" stroke-width=\"18\"");
    b += stroke("M128,18 V70 M128,186 V238 M18,128 H70 M186,128 H238", kGlyph, 18);
    b += circle(128, 128, 13, kGlyph);
    return b;
}

std::string pad_reload() {
    // The arc covers 135 degrees about the canvas's centre, from the left to the upper right, and
    // the head fills part of what is left of the half turn. Because it is centred on (128,128),
    // the copy turned by 180 degrees closes the cycle without overlap.
    const std::string arc = stroke("M58,128 A70,70 0 0 1 177,79", kGlyph, 22) + path("M200,56 L206,118 L146,104 Z", kGlyph);
    return arc + group("rotate(180 128 128)", arc);
}

// Shared by the white pad glyph and the coloured item. The grooves are bars longer than the body,
// trimmed by a clip path of the same ellipse; the two ellipses must be changed together or the
// grooves stop short or spill out.
std::string grenade_shape(const std::string& body, const std::string& groove, double groove_opacity, const std::string& metal) {
    std::string b;
    b += "<clipPath id=\"gb\"><ellipse cx=\"124\" cy=\"152\" rx=\"66\" ry=\"78\"/></clipPath>";
    b += "<ellipse cx=\"124\" cy=\"152\" rx=\"66\" ry=\"78\" fill=\"" + body + "\"/>";
    b += "<g clip-path=\"url(#gb)\">";
    // The bars are separate shapes, so translucent ones add up where they cross: at 0.3, a
    // crossing is covered by 1 - 0.7 * 0.7 = 0.51.
    const std::string o = "fill-opacity=\"" + num(groove_opacity) + "\"";
    for (int i = 0; i < 4; ++i) b += rect(40, 98 + i * 34, 170, 7, groove, 0, o);
    for (int i = 0; i < 3; ++i) b += rect(84 + i * 34, 60, 7, 180, groove, 0, o);
    b += "</g>";
    // The neck, lever and ring come after the clipped group is closed, since they lie partly
    // outside the ellipse and would be cut by it.
    b += rect(98, 56, 52, 26, metal, 5);
    b += path("M146,60 Q184,52 194,84 L206,156 L192,160 L176,96 Q168,76 146,78 Z", metal);
    b += circle(86, 56, 19, "none", "stroke=\"" + metal + "\" stroke-width=\"10\"");
    return b;
}

std::string pad_grenade() { return grenade_shape(kGlyph, "#000000", 0.3, kGlyph); }

std::string pad_knife() {
    std::string b;
    b += rect(6, 108, 96, 40, kGlyph, 16);
    b += rect(108, 80, 20, 96, kGlyph, 8);
    b += path("M134,102 H214 L262,128 Q228,158 190,156 H134 Z", kGlyph);
    // The knife is drawn lying flat from x 6 to 262, past the canvas's edge. Its middle (134,128)
    // is moved to the origin, scaled, turned and set on the centre; the half length of 128 * 1.1 =
    // 140.8 then spans about 108 sideways, which fits.
    return group("translate(128 128) rotate(-40) scale(1.1) translate(-134 -128)", b);
}

// Next weapon: two arrows chasing each other round.
std::string pad_switch() {
    // The second arrow is the first turned by 180 degrees about (128,136): the start (52,104)
    // becomes (204,168) and the tip (226,104) becomes (30,168). Move a point of one and its
    // partner has to follow.
    return stroke("M52,104 H170", kGlyph, 24) + path("M160,60 L226,104 L160,148 Z", kGlyph) +
           stroke("M204,168 H86", kGlyph, 24) + path("M96,124 L30,168 L96,212 Z", kGlyph);
}

// The header's small buttons.
std::string plus() { return stroke("M128,44 V212 M44,128 H212", kGlyph, 36); }
std::string more() { return circle(56, 128, 24, kGlyph) + circle(128, 128, 24, kGlyph) + circle(200, 128, 24, kGlyph); }
std::string info() {
    return circle(128, 128, 100, "none", "stroke=\"#ffffff\" stroke-width=\"18\"") + circle(128, 80, 15, kGlyph) +
           rect(114, 108, 28, 84, kGlyph, 10);
}
std::string gear() {
    std::string d;
    for (int i = 0; i < 8; ++i) {
        // Eight copies of the top tooth, 45 degrees apart. The tooth reaches down to y 68 while
        // the disc's edge is at 128 - 82 = 46, so the overlap leaves no seam between them.
        const double a = i * M_PI / 4;
        d += "<rect x=\"110\" y=\"18\" width=\"36\" height=\"50\" rx=\"6\" fill=\"#ffffff\" transform=\"rotate(" +
             num(a * 180 / M_PI) + " 128 128)\"/>";
    }
    // An SVG arc whose end equals its start draws nothing, so both circles stop 0.1 short and Z
    // closes them. The even-odd rule turns the inner circle into a hole.
    return d + path("M128,46 A82,82 0 1 1 127.9,46 Z M128,96 A32,32 0 1 0 128.1,96 Z", kGlyph, "fill-rule=\"evenodd\"");
}

// The menus' main buttons: play (a triangle), weapons (a crosshair), shop (a bag), back
// (an arrow) and exit (a door with an arrow out).
std::string menu_play() { return path("M78,40 L212,128 L78,216 Z", kGlyph, "stroke=\"#ffffff\" stroke-width=\"16\" stroke-linejoin=\"round\""); }
std::string menu_weapons() {
    // Butt caps end the crosshair's arms square at the given coordinates; stroke's round default
    // would lengthen each end by half the width, 10 units.
    return circle(128, 128, 78, "none", "stroke=\"#ffffff\" stroke-width=\"20\"") + circle(128, 128, 16, kGlyph) +
           stroke("M128,18 V82 M128,174 V238 M18,128 H82 M174,128 H238", kGlyph, 20, "stroke-linecap=\"butt\"");
}
std::string menu_shop() {
    return path("M42,96 H214 L198,226 Q196,238 184,238 H72 Q60,238 58,226 Z", kGlyph) +
           stroke("M88,104 V76 Q88,30 128,30 Q168,30 168,76 V104", kGlyph, 18);
}
std::string menu_back() { return stroke("M214,128 H52 M112,62 L46,128 L112,194", kGlyph, 30); }
std::string menu_exit() {
    return stroke("M150,40 H60 V216 H150", kGlyph, 22, "stroke-linecap=\"butt\"") +
           stroke("M108,128 H222 M180,84 L224,128 L180,172", kGlyph, 24);
}

// A choice made: a tick in a green disc.
std::string tick() {
    return circle(128, 128, 108, "#3fae49", "stroke=\"#1d5a28\" stroke-width=\"8\"") +
           stroke("M72,132 L112,172 L188,88", "#ffffff", 26);
}

// The rim of a round pad button, over its dark disc.
std::string pad_ring() { return circle(128, 128, 118, "none", "stroke=\"#ffffff\" stroke-width=\"7\""); }

std::string pad_jump() {
    return path("M128,30 L210,118 H160 V176 H96 V118 H46 Z", kGlyph) + rect(52, 198, 152, 24, kGlyph, 12);
}

std::string pad_crouch() {
    std::string b;
    b += circle(156, 50, 25, kGlyph);
    // The limbs are one path with several subpaths, each M starting a new limb at the hip or
    // shoulder. One stroke element gives them a single width and round joins.
    b += stroke("M144,88 L106,146 M106,146 L166,152 L166,214 M106,146 L118,206 L70,212 M138,104 L180,130 L212,112",
                kGlyph, 26);
    b += rect(40, 226, 176, 14, kGlyph, 7);
    return b;
}

std::string pad_run() {
    std::string b;
    b += circle(166, 44, 24, kGlyph);
    b += stroke("M154,80 L126,140 M126,140 L170,166 L156,222 M126,140 L104,182 L58,190 "
                "M150,92 L186,114 L206,92 M148,92 L114,104 L94,138",
                kGlyph, 24);
    b += stroke("M20,96 H64 M30,130 H74 M20,164 H60", kGlyph, 12);
    return b;
}

std::string pad_turn() {
    // The arc's ends are 108 apart, twice its radius of 54, so it is an exact half circle. The
    // arrowhead starts at y 140, just above the stem's end at 142, and hides the round cap.
    return stroke("M74,210 V116 A54,54 0 0 1 182,116 V142", kGlyph, 26) + path("M138,140 H226 L182,204 Z", kGlyph);
}

std::string flame(const std::string& fill) {
    // The inner flame is a second subpath, and the even-odd rule makes it a hole through which the
    // background shows, so one colour is enough.
    return path("M128,18 C154,68 204,94 204,152 C204,200 170,236 128,236 C86,236 52,202 52,158 C52,118 80,98 94,70 "
                "C102,102 118,112 126,112 C124,78 118,50 128,18 Z "
                "M128,142 C142,164 162,174 158,200 C154,218 142,226 128,226 C110,226 98,212 98,196 C98,178 116,168 128,142 Z",
                fill, "fill-rule=\"evenodd\"");
}

std::string pad_rage() { return flame(kGlyph); }

std::string kit_shape(const std::string& body, const std::string& cross, const std::string& handle) {
    std::string b;
    // The handle goes first so that the case, which starts at y 80, covers its lower ends at 84.
    b += stroke("M94,84 V62 Q94,52 104,52 H152 Q162,52 162,62 V84", handle, 14);
    b += rect(36, 80, 184, 138, body, 22, "stroke=\"#7a1210\" stroke-width=\"6\"");
    b += rect(44, 88, 168, 20, "#ffffff", 10, "fill-opacity=\"0.18\"");
    b += path("M110,110 H146 V132 H168 V168 H146 V190 H110 V168 H88 V132 H110 Z", cross);
    return b;
}

std::string pad_pause() { return rect(70, 48, 42, 160, kGlyph, 12) + rect(144, 48, 42, 160, kGlyph, 12); }

// ---- [SECTION] currencies, items, badges

std::string banknote(double x, double y, double angle) {
    std::string b;
    b += rect(0, 0, 200, 112, "#3f9d4c", 12, "stroke=\"#1d5a28\" stroke-width=\"6\"");
    b += rect(14, 14, 172, 84, "none", 8, "stroke=\"#8fd89a\" stroke-width=\"4\"");
    b += circle(100, 56, 34, "#2c7d39");
    b += stroke("M118,38 Q114,30 100,30 Q80,30 80,46 Q80,56 100,58 Q120,60 120,72 Q120,84 100,84 Q84,84 80,74", "#eaffea", 9);
    b += stroke("M100,20 V92", "#eaffea", 6);
    b += circle(36, 56, 8, "#8fd89a");
    b += circle(164, 56, 8, "#8fd89a");
    // The note is built in its own space, 200 by 112 from the origin. It is turned about its
    // middle (100,56) before it is moved, so x and y are the corner it would have if it were not
    // turned.
    return group("translate(" + num(x) + " " + num(y) + ") rotate(" + num(angle) + " 100 56)", b);
}

std::string cash() { return banknote(28, 56, -10) + banknote(28, 92, 4); }

// All sizes follow r, so a coin looks alike at any radius. The disc is filled from the gradient
// with id "coin", which is not defined here: an icon that contains a coin must be given kCoinDefs.
std::string coin(double cx, double cy, double r) {
    std::string b;
    b += circle(cx, cy, r, "url(#coin)", "stroke=\"#8f600b\" stroke-width=\"" + num(r * 0.08) + "\"");
    b += circle(cx, cy, r * 0.74, "none", "stroke=\"#b8841a\" stroke-width=\"" + num(r * 0.06) + "\"");
    std::string star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternately at 0.5 and 0.22 of r, starting straight up
        // because y grows downwards. For r = 96 the tips lie 48 from the centre and the notches
        // 21.1.
        const double a = -M_PI / 2 + i * M_PI / 5, rr = (i % 2 ? 0.22 : 0.5) * r;
        star += (i ? " L" : "M") + num(cx + rr * std::cos(a)) + "," + num(cy + rr * std::sin(a));
    }
    b += path(star + " Z", "#fff3b8", "stroke=\"#b8841a\" stroke-width=\"" + num(r * 0.04) + "\"");
    return b;
}

// The gradient keeps SVG's default units, fractions of the filled shape's box, so the off-centre
// highlight fits a coin of any size and one definition serves a whole pile.
const char* kCoinDefs =
    "<defs><radialGradient id=\"coin\" cx=\"40%\" cy=\"35%\" r=\"70%\"><stop offset=\"0\" stop-color=\"#fff0a0\"/>"
    "<stop offset=\"0.55\" stop-color=\"#f2c23a\"/><stop offset=\"1\" stop-color=\"#c98a12\"/></radialGradient></defs>";

std::string gold() { return coin(128, 128, 96); }

std::string heal_kit() { return kit_shape("#d8322c", "#ffffff", "#3a3f46"); }

std::string grenade_item() { return grenade_shape("#5d6b35", "#343c1c", 1.0, "#aab1b9"); }

std::string locked() {
    std::string b;
    b += stroke("M86,122 V88 A42,42 0 0 1 170,88 V122", "#cfd5dc", 24);
    b += rect(56, 114, 144, 112, "#f2b632", 18, "stroke=\"#8a5a06\" stroke-width=\"6\"");
    b += circle(128, 158, 16, "#5a3a04");
    b += rect(120, 160, 16, 38, "#5a3a04", 6);
    return b;
}

// Returns path data, not an element. r0 is the radius of the notches and r1 that of the tips.
// There are two corners per point, the first a tip straight up: the badge's 14 points make 28
// corners, about 12.9 degrees apart.
std::string burst(double cx, double cy, double r0, double r1, int points) {
    std::string d;
    for (int i = 0; i < points * 2; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points, r = i % 2 ? r0 : r1;
        d += (i ? " L" : "M") + num(cx + r * std::cos(a)) + "," + num(cy + r * std::sin(a));
    }
    return d + " Z";
}

std::string badge_new() {
    std::string b = path(burst(128, 128, 96, 122, 14), "#e53935", "stroke=\"#7a1210\" stroke-width=\"6\"");
    // The letters N, E and W are drawn as strokes, so the icon does not depend on a font being
    // present when it is turned into pixels.
    b += stroke("M58,154 V102 L92,154 V102 M116,102 H144 M116,102 V154 H144 M116,128 H138 "
                "M160,102 L170,154 L182,122 L194,154 L204,102",
                "#ffffff", 12);
    return b;
}

// ---- [SECTION] missions: building icons for the map and type marks for the marker

std::string building(const std::string& wall, const std::string& side, const std::string& roof, int floors,
                     const std::string& extra) {
    // A block in three-quarter view: front face, right side, roof; lit windows.
    std::string b;
    // The ground line is y 226, a floor takes 34 units and 20 are left over: three floors put the
    // top at 226 - 102 - 20 = 104, four at 70. The side and roof are the front's edges shifted 40
    // right and 26 up.
    const double x0 = 40, x1 = 176, top = 226 - floors * 34.0 - 20, depth = 40;
    b += path("M" + num(x1) + "," + num(top) + " L" + num(x1 + depth) + "," + num(top - 26) + " V" + num(226 - 26) +
                  " L" + num(x1) + ",226 Z",
              side);
    b += path("M" + num(x0) + "," + num(top) + " L" + num(x0 + depth) + "," + num(top - 26) + " H" + num(x1 + depth) +
                  " L" + num(x1) + "," + num(top) + " Z",
              roof);
    b += rect(x0, top, x1 - x0, 226 - top, wall);
    for (int f = 0; f < floors; ++f)
        for (int c = 0; c < 4; ++c) {
            // A fixed pattern instead of a random one: for up to four floors, one window a floor
            // is dark, one column further right each time. Floor 0 gives 0 at column 0, floor 1
            // gives 7 + 3 = 10 at column 1, floor 2 gives 14 + 6 = 20 at column 2.
            const bool lit = (f * 7 + c * 3) % 5 != 0;
            b += rect(x0 + 14 + c * 31, top + 14 + f * 34, 18, 20, lit ? "#ffcf6a" : "#27313c", 2);
        }
    // The lowest windows span y 186 to 206, and two of them reach into the door's area, so the
    // door has to be painted after them. The extra parts go on top of everything, in canvas units.
    b += rect(x0 + 52, 196, 32, 30, "#1b2128");
    return b + extra;
}

std::string building_clinic() {
    // The sign ends at y 104, exactly the roof edge of a three-floor block. Its position does not
    // follow the floor count, so a change of floors means moving it too; the factory's chimney is
    // tied in the same way.
    return building("#d9dde2", "#a9b0b8", "#eef0f2", 3,
                    rect(92, 64, 40, 40, "#ffffff", 6) + path("M106,70 H118 V78 H126 V90 H118 V98 H106 V90 H98 V78 H106 Z", "#d8322c"));
}
std::string building_block() { return building("#9a4b3a", "#6d3328", "#5b5f66", 4, ""); }
std::string building_factory() {
    std::string chimney = rect(150, 24, 22, 70, "#4b5058") + rect(146, 20, 30, 10, "#3a3e45") +
                          circle(161, 14, 8, "#ff4a2e");
    return building("#5d636c", "#43484f", "#7a2a22", 3, chimney);
}
std::string building_depot() {
    // The shutter is wide enough to cover the ordinary door that building() has already painted.
    std::string door = rect(64, 170, 88, 56, "#3c4148") + stroke("M70,186 H146 M70,202 H146 M70,218 H146", "#555b63", 4) +
                       stroke("M40,150 L176,150", "#e0a030", 6);
    return building("#6f7a5a", "#4f5840", "#39403a", 2, door);
}

std::string mark_tutorial() {
    // The rings are full discs from largest to smallest, each covering the middle of the one
    // before; another order would hide some.
    return circle(128, 128, 100, "#d8322c") + circle(128, 128, 72, "#ffffff") + circle(128, 128, 46, "#d8322c") +
           circle(128, 128, 20, "#ffffff");
}
std::string mark_story() {
    return path("M128,16 L240,128 L128,240 L16,128 Z", "#ff9a1f", "stroke=\"#8a4a06\" stroke-width=\"8\"") +
           rect(114, 62, 28, 96, "#1b1e22", 12) + circle(128, 188, 16, "#1b1e22");
}
std::string skull(const std::string& bone, const std::string& hole) {
    // The eyes, nose and gaps between the teeth are painted in the hole colour, not cut out, so
    // the background does not show through them.
    std::string b;
    b += path("M128,24 C190,24 222,66 222,114 C222,146 206,166 186,176 V210 Q186,226 170,226 H86 Q70,226 70,210 V176 "
              "C50,166 34,146 34,114 C34,66 66,24 128,24 Z",
              bone);
    b += path("M70,120 Q74,94 104,98 Q120,102 116,128 Q112,150 90,148 Q68,146 70,120 Z", hole);
    b += path("M186,120 Q182,94 152,98 Q136,102 140,128 Q144,150 166,148 Q188,146 186,120 Z", hole);
    b += path("M128,150 L142,178 H114 Z", hole);
    b += rect(100, 196, 10, 30, hole, 4) + rect(123, 196, 10, 30, hole, 4) + rect(146, 196, 10, 30, hole, 4);
    return b;
}
std::string mark_boss() { return skull("#f1ede4", "#7a1210"); }
std::string mark_survival() {
    std::string b;
    b += rect(52, 20, 152, 22, "#c99a52", 8) + rect(52, 214, 152, 22, "#c99a52", 8);
    b += path("M70,42 H186 Q186,100 140,128 Q186,156 186,214 H70 Q70,156 116,128 Q70,100 70,42 Z", "#e9eef2",
              "stroke=\"#56606a\" stroke-width=\"8\"");
    b += path("M92,62 H164 Q160,92 128,112 Q96,92 92,62 Z", "#e0a030");
    b += path("M128,150 Q164,174 168,200 H88 Q92,174 128,150 Z", "#e0a030");
    return b;
}

std::string map_marker() {
    return path("M128,240 C100,190 48,150 48,100 C48,54 84,18 128,18 C172,18 208,54 208,100 C208,150 156,190 128,240 Z",
                "#ff8a1f", "stroke=\"#7a3a06\" stroke-width=\"8\"") +
           circle(128, 100, 40, "#ffffff");
}

// ---- [SECTION] shop packs and offers

std::string cash_pack(int n) {
    // Bundles of notes, more of them for the bigger packs; the biggest in a case.
    std::string b;
    const int stacks = std::min(n, 3), high = n == 4 ? 4 : n;
    for (int s = 0; s < stacks; ++s) {
        // Stacks step 32 right and 16 up and are painted in that order, so later ones overlap
        // earlier ones. With three stacks x runs -4, 28, 60; the negative start is brought onto
        // the canvas by the final transform.
        const double x = 28 - (stacks - 1) * 16 + s * 32.0, y = 70 + (stacks - 1) * 8 - s * 16.0;
        for (int k = 0; k < high; ++k) b += banknote(x, y + 40 - k * 14, 0);
        // The paper band starts at the top note's y, and 88 + 24 / 2 = 100 puts it on the middle
        // of the 200-wide note.
        b += rect(x + 88, y + 40 - (high - 1) * 14, 24, 112, "#e9d9a6", 2, "stroke=\"#8a7440\" stroke-width=\"3\"");
    }
    // The body is rebuilt so the case's back comes before the stacks and its front panel after
    // them, which makes the money sit inside.
    if (n == 4)
        b = rect(10, 150, 236, 96, "#5a3d22", 14, "stroke=\"#2e1e0e\" stroke-width=\"6\"") + b +
            rect(10, 196, 236, 50, "#6b4a2a", 12, "stroke=\"#2e1e0e\" stroke-width=\"6\"") +
            rect(112, 204, 32, 22, "#c9a24a", 4);
    // Fits the drawing into 232 of the 256 units without enlarging it beyond 1.1. One stack would
    // give 1.16 and is held at 1.1, two give 1, three give 232 / 264 = 0.879, and the case gives
    // 232 / 240 = 0.967.
    const double fit = std::min(1.1, 232.0 / (n == 4 ? 240.0 : 200.0 + (stacks - 1) * 32.0));
    char scale[16];
    // Three decimals, because num would round 0.879 to 0.9 and widen the margins' error.
    std::snprintf(scale, sizeof scale, "%.3f", fit);
    return group(std::string("translate(128 128) scale(") + scale + ") translate(-128 -140)", b);
}

std::string gold_pack(int n) {
    std::string b;
    if (n == 1) return coin(128, 128, 92);
    struct C { double x, y, r; };
    std::vector<C> cs;
    // Rows are listed from the bottom up, so higher coins are painted over the ones they rest on.
    // A count outside 1 to 4 leaves the list empty and gives an empty picture.
    if (n == 2) cs = {{92, 150, 64}, {164, 150, 64}, {128, 96, 64}};
    if (n == 3) cs = {{70, 178, 52}, {128, 178, 52}, {186, 178, 52}, {98, 130, 52}, {158, 130, 52}, {128, 82, 52}};
    if (n == 4) {
        // A chest spilling coins.
        b += rect(36, 120, 184, 110, "#7a4b22", 12, "stroke=\"#3a2612\" stroke-width=\"6\"");
        b += path("M36,124 Q36,60 128,60 Q220,60 220,124 Z", "#8f5a2a", "stroke=\"#3a2612\" stroke-width=\"6\"");
        b += rect(36, 116, 184, 16, "#c98a12");
        b += rect(114, 112, 28, 40, "#f2c23a", 4, "stroke=\"#8a5a06\" stroke-width=\"4\"");
        // Painted after the chest, so these coins lie in front of it.
        cs = {{70, 212, 34}, {186, 212, 34}, {128, 222, 30}};
    }
    for (const C& c : cs) b += coin(c.x, c.y, c.r);
    return b;
}

std::string gun_in_square(const std::string& gun, double x, double y, double scale, double angle) {
    // (256,128) is the middle of a 512 by 256 gun picture, so x and y say where that middle lands
    // in the square icon.
    return group("translate(" + num(x) + " " + num(y) + ") rotate(" + num(angle) + ") scale(" + num(scale) +
                     ") translate(-256 -128)",
                 gun);
}

std::string offer_noads() {
    std::string b;
    b += rect(40, 60, 176, 136, "#2a3038", 18, "stroke=\"#dfe3e8\" stroke-width=\"8\"");
    b += stroke("M72,164 L98,92 L124,164 M82,138 H114 M144,92 V164 H160 Q188,164 188,128 Q188,92 160,92 Z", "#ffffff", 10);
    b += circle(128, 128, 104, "none", "stroke=\"#e53935\" stroke-width=\"18\"");
    b += stroke("M54,202 L202,54", "#e53935", 18);
    return b;
}

std::string offer_pack(const std::vector<int>& guns, bool star) {
    // The pack's guns one above the other, the first on top, as gunicons renders them (the
    // build puts gun_SLOT_256.png beside this file); a star for the biggest.
    std::string b;
    const double n = static_cast<double>(guns.size());
    // Counts down so that the first gun is painted last. Testing before the decrement lets the
    // unsigned index stop at 0 without wrapping, and an empty list skips the loop.
    for (std::size_t i = guns.size(); i-- > 0;) {
        // Spreads the guns from 0 to 1: three of them land at y 70, 132 and 194. A single gun
        // takes 0.5, the middle, which also avoids dividing by n - 1 = 0.
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.5;
        const std::string picture =
            "<image href=\"gun_" + std::to_string(guns[i]) + "_256.png\" x=\"0\" y=\"0\" width=\"512\" height=\"256\"/>";
        b += gun_in_square(picture, 118 + t * 20, 70 + t * 124, n > 2 ? 0.44 : 0.5, 0);
    }
    if (star) b += path(burst(206, 50, 20, 44, 5), "#f2c23a", "stroke=\"#8a5a06\" stroke-width=\"5\"");
    return b;
}

std::string item_pack(bool grenades, int n) {
    std::string b;
    const std::string one = grenades ? grenade_item() : heal_kit();
    const double s = n == 1 ? 0.9 : n == 2 ? 0.62 : n == 3 ? 0.56 : 0.46;
    for (int i = 0; i < n; ++i) {
        // There are layouts for 2, 3 and 5 items, and one item stays in the centre; any other
        // count would pile its copies there. Five make a row of three at x 60, 128 and 196 with
        // two above at 94 and 162.
        double x = 128, y = 128;
        if (n == 2) { x = 92 + i * 72; y = 112 + i * 36; }
        if (n == 3) { x = 72 + i * 56; y = i == 1 ? 100 : 150; }
        if (n == 5) { x = i < 3 ? 60 + i * 68 : 94 + (i - 3) * 68; y = i < 3 ? 170 : 96; }
        b += group("translate(" + num(x) + " " + num(y) + ") scale(" + num(s) + ") translate(-128 -128)",
                   grenades ? one : one);
    }
    return b;
}

// ---- [SECTION] HUD markers

std::string scratch() {
    // Three claw slashes, tapering at both ends (the HUD tints them blood red).
    std::string b;
    for (int i = 0; i < 3; ++i) {
        const double x = 70 + i * 50.0;
        // Both curves join the same two end points, and their control points are 14 apart, which
        // leaves a sliver that is thickest in the middle. The slashes differ only by a shift of
        // 50.
        b += path("M" + num(x - 40) + ",36 Q" + num(x + 6) + ",120 " + num(x + 40) + ",224 Q" + num(x - 8) + ",130 " +
                      num(x - 40) + ",36 Z",
                  "#ffffff");
    }
    return b;
}

std::string damage_arrow() {
    // A curved wedge pointing down (outwards from the crosshair): 256 x 128.
    return path("M8,14 Q128,62 248,14 L136,118 Q128,126 120,118 Z", "#e3261d", "stroke=\"#ffb0a0\" stroke-width=\"4\"") +
           path("M40,30 Q128,62 216,30 L128,100 Z", "#ff6a4a", "fill-opacity=\"0.55\"");
}

std::string hit_marker(const std::string& colour, double inner, double outer, double width) {
    std::string d;
    for (int i = 0; i < 4; ++i) {
        // Four strokes on the diagonals, from the inner to the outer radius, leaving the aiming
        // point clear. With 34 and 92 the first runs from (152,152) to (193.1,193.1).
        const double a = M_PI / 4 + i * M_PI / 2, c = std::cos(a), s = std::sin(a);
        d += std::string("M") + num(128 + c * inner) + "," + num(128 + s * inner) + " L" + num(128 + c * outer) + "," +
             num(128 + s * outer) + " ";
    }
    return stroke(d, colour, width);
}

std::string headshot_marker() {
    // The inner radius of 62 makes room for the skull, which at a scale of 0.34 reaches about 32
    // units to either side.
    return hit_marker("#ff3b2a", 62, 122, 20) + group("translate(128 128) scale(0.34) translate(-128 -128)",
                                                      skull("#ffffff", "#c01a10"));
}

// ---- [SECTION] the menu's city map: 2000 x 1300, the world picture's own units

struct Pin { double x, y; };

std::string city_map() {
    const double W = 2000, H = 1300;
    // The random draws are consumed block by block, so adding, removing or moving one changes the
    // blocks that follow it, not just the one being edited.
    Lcg rng{20240611u};
    std::string b;
    b += rect(0, 0, W, H, "#1c2420");
    // The river along the south side, with a bridge under each north-south road.
    b += path("M0,1160 C300,1120 520,1210 820,1180 C1120,1150 1300,1230 1600,1190 C1780,1170 1900,1200 2000,1180 V1300 H0 Z",
              "#1f3b52");
    b += stroke("M0,1160 C300,1120 520,1210 820,1180 C1120,1150 1300,1230 1600,1190 C1780,1170 1900,1200 2000,1180",
                "#3d6a86", 6);
    const double ns[5] = {200, 600, 1000, 1400, 1800};
    const double ew[3] = {250, 650, 1050};
    const double road = 46;
    // Blocks between the roads: rooftops, parks and yards.
    std::vector<double> xs = {0}, ys = {0};
    // The lists hold block edges in pairs, start then end: xs begins 0, 177, 223, 577, 623. The
    // loops step by two to visit the blocks and pass over the roads between them.
    for (double x : ns) { xs.push_back(x - road / 2); xs.push_back(x + road / 2); }
    xs.push_back(W);
    for (double y : ew) { ys.push_back(y - road / 2); ys.push_back(y + road / 2); }
    ys.push_back(1130);
    for (std::size_t j = 0; j + 1 < ys.size(); j += 2)
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const double bx = xs[i] + 14, by = ys[j] + 14, bw = xs[i + 1] - xs[i] - 28, bh = ys[j + 1] - ys[j] - 28;
            // Skips strips too narrow for a block before any random draw is made. The last band,
            // from y 1073 to 1130, is 57 high and 29 after the insets, so it stays open ground
            // above the river.
            if (bw < 40 || bh < 40) continue;
            b += rect(bx - 6, by - 6, bw + 12, bh + 12, "#3a3f44", 10);  // kerb and pavement
            if (rng.unit() < 0.14) {
                b += rect(bx, by, bw, bh, "#2b4a2c", 8);
                for (int t = 0; t < 9; ++t)
                    b += circle(bx + rng.range(20, bw - 20), by + rng.range(20, bh - 20), rng.range(12, 22), "#3c6a3a");
                continue;
            }
            // Rooftops in rows.
            double y = by;
            // Rows are cut to the space left, and the loop ends when 20 units or less remain. A
            // row is thus more than 20 high and stays positive after the 3-unit gap on both sides;
            // the same holds for the widths below.
            while (y < by + bh - 20) {
                const double rh = std::min(rng.range(50, 110), by + bh - y);
                double x = bx;
                while (x < bx + bw - 20) {
                    const double rw = std::min(rng.range(50, 130), bx + bw - x);
                    // range(0, 4) stays below 4, so the cast gives 0 to 3 and fits the four roof
                    // colours.
                    const int shade = static_cast<int>(rng.range(0, 4));
                    const char* roofs[4] = {"#4a4f57", "#545a62", "#5e544c", "#444a50"};
                    b += rect(x + 3, y + 3, rw - 6, rh - 6, roofs[shade], 3);
                    // A dark strip along the roof's lower edge; both end at y + rh - 3.
                    b += rect(x + 3, y + rh - 12, rw - 6, 9, "#000000", 2, "fill-opacity=\"0.25\"");
                    if (rng.unit() < 0.3) b += rect(x + rw * 0.3, y + rh * 0.3, 14, 14, "#6b7178", 2);
                    x += rw;
                }
                y += rh;
            }
        }
    // Roads over the blocks' edges, with worn lane marks.
    for (double x : ns) {
        b += rect(x - road / 2, 0, road, 1140, "#2b2e31");
        b += stroke("M" + num(x) + ",0 V1140", "#b9a76a", 3, "stroke-dasharray=\"26 22\" stroke-linecap=\"butt\"");
        // The bridges are painted over the river and are 6 units wider than the road on both
        // sides, which shows as a parapet beside the roadway drawn next.
        b += rect(x - road / 2 - 6, 1140, road + 12, 160, "#3b3f44");  // bridges
        b += rect(x - road / 2, 1140, road, 160, "#2b2e31");
    }
    for (double y : ew) {
        b += rect(0, y - road / 2, W, road, "#2b2e31");
        b += stroke("M0," + num(y) + " H" + num(W), "#b9a76a", 3, "stroke-dasharray=\"26 22\" stroke-linecap=\"butt\"");
    }
    // Repaints the crossings, where the lane marks of both roads would otherwise run through each
    // other.
    for (double x : ns)
        for (double y : ew) b += rect(x - road / 2, y - road / 2, road, road, "#2f3236");
    // The mission buildings' plots (the menu pins its buttons here) and the route between them.
    std::vector<Pin> pins;
    // Two rows of five, at x 400, 700, 1000, 1300 and 1600: i = 7 gives x = 400 + 300 * 2 = 1000
    // and y = 900. The menu's buttons must use the same places.
    for (int i = 0; i < 10; ++i) pins.push_back({1000 - 600 + 300.0 * (i % 5), i < 5 ? 400.0 : 900.0});
    std::string route = "M" + num(pins[0].x) + "," + num(pins[0].y);
    for (int i = 1; i < 10; ++i) route += " L" + num(pins[i].x) + "," + num(pins[i].y);
    // The route is stroked twice, a wide faint shadow and then the dashes. The plots come
    // afterwards and cover the line where it passes through them.
    b += stroke(route, "#000000", 18, "stroke-opacity=\"0.35\"");
    b += stroke(route, "#ff9a2f", 8, "stroke-dasharray=\"22 14\"");
    for (const Pin& p : pins) {
        b += circle(p.x, p.y, 84, "#ffb45a", "fill-opacity=\"0.10\"");
        b += circle(p.x, p.y, 62, "#ffb45a", "fill-opacity=\"0.14\"");
        b += rect(p.x - 56, p.y - 56, 112, 112, "#3d3a34", 10, "stroke=\"#ffb45a\" stroke-width=\"4\" stroke-opacity=\"0.6\"");
    }
    return b;
}

// ---- [SECTION] output

struct Icon {
    // The output file's name without its extension.
    std::string name;
    // The complete document, as svg() returns it, ready to be written.
    std::string svg;
};

// The offers' guns: those of the gun table that name the pack (every gun for the pack of
// all guns), the gold ones first, then the dearest; at most `count`.
std::vector<int> offer_guns(const nlohmann::json& guns, const std::string& operation, bool all, std::size_t count) {
    struct Gun {
        int slot, price;
        bool gold;
    };
    std::vector<Gun> list;
    for (const auto& g : guns.at("guns")) {
        // A gun without a menu entry is read as an empty one: it names no pack, costs 0 and is not
        // gold, so it appears only when all guns are asked for.
        const nlohmann::json menu = g.value("menu", nlohmann::json::object());
        const auto packs = menu.value("packs", std::vector<std::string>{});
        if (all || std::find(packs.begin(), packs.end(), operation) != packs.end())
            list.push_back({g.at("slot").get<int>(), menu.value("Price", 0), menu.value("IS_Special_GUN", false)});
    }
    // Stable, so guns equal in both respects keep the table's order and the choice does not vary
    // between runs. A gold gun at 500 comes before a plain one at 900, which comes before a plain
    // one at 300.
    std::stable_sort(list.begin(), list.end(), [](const Gun& a, const Gun& b) {
        return a.gold != b.gold ? a.gold : a.price > b.price;
    });
    std::vector<int> out;
    for (const Gun& g : list)
        if (out.size() < count) out.push_back(g.slot);
    return out;
}

nlohmann::json read_table(const char* file) {
    std::ifstream f(file);
    // Checked apart from the parse, so a missing file is reported as unreadable and not as bad
    // JSON. Both errors carry the file's name up to main.
    if (!f) throw std::runtime_error(std::string("cannot read ") + file);
    try {
        return nlohmann::json::parse(f);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(file) + ": " + e.what());
    }
}

}  // namespace

// Reads both tables, builds all the icons in memory and then writes them, so a bad table stops the
// run before any SVG file is written. Returns 2 for wrong usage, 1 for a failed read or write, 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: icongen GUNS_JSON SHOP_JSON OUT_DIR\n";
        return 2;
    }
    nlohmann::json guns, shop;
    try {
        guns = read_table(argv[1]);
        shop = read_table(argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "icongen: " << e.what() << "\n";
        return 1;
    }
    const fs::path out = argv[3];
    std::error_code ec;
    // The error code keeps this from throwing. If the directory cannot be made, opening the first
    // icon below fails and ends the run.
    fs::create_directories(out, ec);

    std::vector<Icon> icons;
    // Adds a finished 256 by 256 icon to the list. Wider pictures, the damage arrow and the city
    // map, are pushed directly.
    auto square = [&](const std::string& name, const std::string& body, double halo = 6.0,
                      const std::string& defs = "") { icons.push_back({name, svg(256, 256, body, halo, defs)}); };
    square("cash", cash());
    square("gold", gold(), 6, kCoinDefs);
    square("heal_kit", heal_kit());
    square("grenade", grenade_item());
    square("pad_fire", pad_fire());
    square("pad_aim", pad_aim());
    square("pad_reload", pad_reload());
    square("pad_grenade", pad_grenade());
    square("pad_knife", pad_knife());
    square("pad_jump", pad_jump());
    square("pad_crouch", pad_crouch());
    square("pad_run", pad_run());
    square("pad_turn", pad_turn());
    square("pad_rage", pad_rage());
    square("pad_pause", pad_pause());
    square("pad_ring", pad_ring(), 0);
    square("pad_switch", pad_switch());
    square("menu_play", menu_play());
    square("menu_weapons", menu_weapons());
    square("menu_shop", menu_shop());
    square("menu_back", menu_back());
    square("menu_exit", menu_exit());
    square("tick", tick());
    square("plus", plus());
    square("more", more());
    square("info", info());
    square("gear", gear());
    square("locked", locked());
    square("new", badge_new());
    square("building_clinic", building_clinic());
    square("building_block", building_block());
    square("building_factory", building_factory());
    square("building_depot", building_depot());
    square("mission_tutorial", mark_tutorial());
    square("mission_story", mark_story());
    square("mission_boss", mark_boss());
    square("mission_survival", mark_survival());
    square("map_marker", map_marker());
    for (int n = 1; n <= 4; ++n) square("cash_pack_" + std::to_string(n), cash_pack(n));
    // All four packs contain coins, so all need the gradient's definition.
    for (int n = 1; n <= 4; ++n) square("gold_pack_" + std::to_string(n), gold_pack(n), 6, kCoinDefs);
    // The shop's offers, each as its pack names its icon.
    try {
        for (const auto& p : shop.at("packs")) {
            const std::string icon = p.value("icon", std::string());
            // rfind from position 0 tests for the prefix, and substr(5) below then drops its five
            // characters: "icon/abc" is written as abc.svg.
            if (p.value("page", std::string()) != "offers" || icon.rfind("icon/", 0) != 0) continue;
            const bool all = p.value("allGuns", false);
            // The pack of all guns shows up to three and gets the star; the others show up to two.
            // An offer without an operation throws here and ends the run through the catch below.
            const std::vector<int> in_pack = offer_guns(guns, p.at("operation").get<std::string>(), all, all ? 3 : 2);
            // Guns take priority: an offer that both gives guns and removes the ads shows the
            // guns. One that does neither gets no icon.
            if (!in_pack.empty()) square(icon.substr(5), offer_pack(in_pack, all));
            else if (p.value("removeAds", false)) square(icon.substr(5), offer_noads());
        }
    } catch (const std::exception& e) {
        std::cerr << "icongen: " << argv[2] << ": " << e.what() << "\n";
        return 1;
    }
    square("grenade_pack_3", item_pack(true, 3));
    square("grenade_pack_5", item_pack(true, 5));
    square("heal_pack_1", item_pack(false, 1));
    square("heal_pack_2", item_pack(false, 2));
    square("scratch", scratch(), 0);
    square("hit_marker", hit_marker("#ffffff", 34, 92, 16), 4);
    square("headshot_marker", headshot_marker(), 4);
    icons.push_back({"damage_arrow", svg(256, 128, damage_arrow(), 5)});
    icons.push_back({"city_map", svg(2000, 1300, city_map(), 0)});

    for (const Icon& i : icons) {
        // Binary mode stops the platform from translating line ends, which would change the bytes.
        std::ofstream f(out / (i.name + ".svg"), std::ios::binary);
        f << i.svg;
        // A file that could not be opened leaves the stream failed, and the write keeps it so,
        // which is why one test after it is enough to catch that. Icons written earlier stay on
        // disk.
        if (!f) {
            std::cerr << "icongen: cannot write " << (out / (i.name + ".svg")).string() << "\n";
            return 1;
        }
    }
    return 0;
}
