// shell/DxfImport.cpp
#include "shell/DxfImport.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "shell/ErrorAlert.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

// Turns a DXF text file into a QuickDraw picture on the clipboard. ReadDXF asks for the file and
// passes its path to ImportDXFFile, which shows the alerts and fills the scrap. ImportGr does the
// conversion between them: the whole file is read into code and value pairs, the pairs become
// entities, and these are measured before they are drawn, because the picture's frame must be
// known when recording starts. Problems travel up as result codes, which kMessages turns into
// text.
struct Message {
    int16_t result;
    const char* text;
};
constexpr Message kMessages[] = {
    {kDxfCantOpen, "Can't open input file!"}, {kDxfBadData, "Bad file data!"},
    {kDxfNoMemory, "Unsufficient memory!"},   {kDxfTooBig, "Metafile too big!"},
    {kDxfAllocError, "Memory allocation error!"},
};

// Coordinates beyond this do not fit QuickDraw's 16-bit plane.
constexpr double kLargestCoordinate = 30000.0;
// More entities than this make a picture too big to hold.
constexpr size_t kMostEntities = 200000;

// x and y are parallel lists filled by separate group codes; ReadEntities checks at its end that
// they are equally long and not empty. Angles are in degrees.
struct Entity {
    enum Kind { line, circle, arc, point, polyline } kind;
    std::vector<double> x, y;   // points; a circle's or arc's centre
    double radius = 0, start = 0, end = 360;
    bool closed = false;
};

std::string Trim(const std::string& s) {
    // The carriage return is stripped too: the file is opened in binary, so lines ending in CR LF
    // still carry it.
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool ToNumber(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text.c_str(), &end);
    // The whole text must be a number in range: "12a" and "1e999" are both refused. The value is
    // written even when the answer is false.
    return errno == 0 && *end == '\0' && std::isfinite(*value);
}

// Reads the group pairs; false on a damaged pair.
bool ReadPairs(std::ifstream& in, std::vector<std::pair<int, std::string>>* pairs) {
    std::string code, value;
    while (std::getline(in, code)) {
        // The file may end between pairs, but a code without its value line is damage.
        if (!std::getline(in, value)) return false;
        double number = 0;
        const std::string c = Trim(code);
        if (!ToNumber(c, &number) || number != std::floor(number) || number < 0 || number > 1071) return false;
        pairs->emplace_back(static_cast<int>(number), Trim(value));
    }
    return true;
}

// The entities of the ENTITIES section; false on damaged data.
bool ReadEntities(const std::vector<std::pair<int, std::string>>& pairs, std::vector<Entity>* entities) {
    bool sawEof = false, inEntities = false;
    // Points into the vector, which may move when it grows, so it is set again after each
    // push_back.
    Entity* current = nullptr;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [code, value] = pairs[i];
        if (code == 0) {
            current = nullptr;
            if (value == "EOF") {
                sawEof = true;
                break;
            }
            if (value == "SECTION") {
                // The section's name must follow at once as a code 2 pair; it is used here and
                // skipped.
                if (i + 1 >= pairs.size() || pairs[i + 1].first != 2) return false;
                inEntities = pairs[i + 1].second == "ENTITIES";
                ++i;
                continue;
            }
            if (value == "ENDSEC") {
                inEntities = false;
                continue;
            }
            if (!inEntities) continue;
            // An entity of another kind leaves current null, so its groups are passed over up to
            // the next code 0.
            static const struct {
                const char* name;
                Entity::Kind kind;
            } kinds[] = {{"LINE", Entity::line}, {"CIRCLE", Entity::circle}, {"ARC", Entity::arc},
                         {"POINT", Entity::point}, {"LWPOLYLINE", Entity::polyline}};
            for (const auto& k : kinds) {
                if (value == k.name) {
                    entities->push_back(Entity{k.kind, {}, {}});
                    current = &entities->back();
                }
            }
            if (entities->size() > kMostEntities) return false;
            continue;
        }
        if (current == nullptr) continue;
        double number = 0;
        // Tested only by the codes that need a number, since other groups may hold text.
        const bool numeric = ToNumber(value, &number);
        switch (code) {
        // Both codes append, so a line's start and end, or the repeated 10s of a polyline, become
        // successive points.
        case 10: case 11:
            if (!numeric) return false;
            current->x.push_back(number);
            break;
        case 20: case 21:
            // A y is accepted only while there is an x still waiting for one.
            if (!numeric || current->y.size() >= current->x.size()) return false;
            current->y.push_back(number);
            break;
        case 40: if (!numeric || number < 0) return false; current->radius = number; break;
        case 50: if (!numeric) return false; current->start = number; break;
        case 51: if (!numeric) return false; current->end = number; break;
        // Only the lowest bit means closed: 1 and 129 close the outline, 128 does not.
        case 70: if (!numeric) return false; current->closed = (static_cast<int>(number) & 1) != 0; break;
        default: break;
        }
    }
    // Without its EOF mark the file is taken as cut short, even if each pair was sound.
    if (!sawEof) return false;
    for (const Entity& e : *entities) {
        if (e.x.size() != e.y.size() || e.x.empty()) return false;
        if (e.kind == Entity::line && e.x.size() != 2) return false;
    }
    return true;
}

}  // namespace

const char* DxfResultMessage(int16_t result) {
    for (const Message& m : kMessages)
        if (m.result == result) return m.text;
    return nullptr;
}

int16_t ImportGr(const std::string& path, DxfPicture* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kDxfCantOpen;
    std::vector<std::pair<int, std::string>> pairs;
    std::vector<Entity> entities;
    if (!ReadPairs(in, &pairs) || !ReadEntities(pairs, &entities)) return kDxfBadData;
    // The bounding rectangle, y pointing up as the drawing has it.
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    auto take = [&](double x, double y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    };
    for (const Entity& e : entities) {
        for (size_t k = 0; k < e.x.size(); ++k) {
            // An arc is measured as its full circle, so a quarter arc of radius 10 still gets a
            // frame about 20 units wide.
            const double r = (e.kind == Entity::circle || e.kind == Entity::arc) ? e.radius : 0;
            take(e.x[k] - r, e.y[k] - r);
            take(e.x[k] + r, e.y[k] + r);
        }
    }
    // This must come before the conversions below: with no entities the limits are still infinite
    // and do not fit an integer.
    if (entities.empty()) return kDxfBadData;   // nothing to draw
    // The extent is limited, not the position: a drawing from x = 1000000 to 1000100 fits, because
    // its left edge is subtracted later.
    if (maxX - minX > kLargestCoordinate || maxY - minY > kLargestCoordinate) return kDxfTooBig;
    const int32_t left = static_cast<int32_t>(std::floor(minX)), right = static_cast<int32_t>(std::ceil(maxX));
    const int32_t bottomUp = static_cast<int32_t>(std::floor(minY)), topUp = static_cast<int32_t>(std::ceil(maxY));
    // Picture coordinates: the rectangle's top-left corner at (0, 0), y downwards.
    auto h = [&](double x) { return static_cast<int16_t>(std::lround(x - left)); };
    auto v = [&](double y) { return static_cast<int16_t>(std::lround(topUp - y)); };
    // The extra 1 makes room for the pen, which draws to the right of and below its point. For x
    // from 1.2 to 9.7, left is 1 and right is 10; the last point falls on 9 and the frame is 10
    // wide.
    const Rect frame{0, 0, static_cast<int16_t>(topUp - bottomUp + 1), static_cast<int16_t>(right - left + 1)};
    // The picture is recorded in a scratch port of its own, leaving the current one alone.
    const Rect one{0, 0, 1, 1};
    GWorldPtr scratch = nullptr;
    if (NewGWorld(&scratch, 32, &one, nullptr, nullptr, 0) != noErr || scratch == nullptr) return kDxfNoMemory;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(scratch, nullptr);
    PicHandle picture = OpenPicture(&frame);
    if (picture == nullptr) {
        // The saved port goes back before the scratch one is disposed of, so the current port is
        // never a dead one.
        SetGWorld(savedPort, savedDevice);
        DisposeGWorld(scratch);
        return kDxfNoMemory;
    }
    PenNormal();
    for (const Entity& e : entities) {
        switch (e.kind) {
        case Entity::line:
        case Entity::polyline:
            MoveTo(h(e.x[0]), v(e.y[0]));
            for (size_t k = 1; k < e.x.size(); ++k) LineTo(h(e.x[k]), v(e.y[k]));
            if (e.closed) LineTo(h(e.x[0]), v(e.y[0]));
            break;
        case Entity::point:
            MoveTo(h(e.x[0]), v(e.y[0]));
            // A line to the same place leaves one pen-sized dot.
            LineTo(h(e.x[0]), v(e.y[0]));
            break;
        case Entity::circle:
        case Entity::arc: {
            // y + radius gives the top, because v turns the axis over.
            const Rect r{v(e.y[0] + e.radius), h(e.x[0] - e.radius), v(e.y[0] - e.radius), h(e.x[0] + e.radius)};
            if (e.kind == Entity::circle) {
                FrameOval(&r);
            } else {
                // DXF angles run counter-clockwise from the x axis; QuickDraw's clockwise
                // from 12 o'clock.
                double sweep = std::fmod(e.end - e.start, 360.0);
                // An arc from 350 to 10 gives -340, which becomes 20; equal angles give a full
                // circle. FrameArc then starts at -260, the same direction as 100 clockwise from
                // the top, and turns -20.
                if (sweep <= 0) sweep += 360.0;
                FrameArc(&r, static_cast<int16_t>(std::lround(90.0 - e.start)), static_cast<int16_t>(-std::lround(sweep)));
            }
            break;
        }
        }
    }
    // Recording has to end while the scratch port is still current.
    ClosePicture();
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(scratch);
    out->picture = picture;
    out->left = left;
    // These are the drawing's own coordinates with y upwards, so top takes the smallest y and
    // bottom the largest. The caller now owns the picture.
    out->top = bottomUp;
    out->right = right;
    out->bottom = topUp;
    return kDxfOk;
}

// The answer is 1 on failure as well; only a non-null *picture tells that the clipboard was
// filled.
int32_t ImportDXFFile(const std::string& path, Handle* picture) {
    *picture = nullptr;
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe) {
            Str255 text;
            const size_t n = std::min<size_t>(path.size(), 255);
            text[0] = static_cast<unsigned char>(n);
            std::memcpy(text + 1, path.data(), n);
            error(0, text, false);
            // The leading octal 031 is the Pascal length byte, 25 characters.
            error(0, reinterpret_cast<ConstStr255Param>("\031No such file or directory"), false);
            return 1;
        }
    }
    DxfPicture result;
    const int16_t status = ImportGr(path, &result);
    if (status != kDxfOk) {
        if (const char* message = DxfResultMessage(status)) {
            Str255 text;
            text[0] = static_cast<unsigned char>(std::strlen(message));
            std::memcpy(text + 1, message, text[0]);
            error(0, text, false);
        }
        return 1;
    }
    // The clipboard gets the picture; its frame carries the extents of the drawing.
    HLock(reinterpret_cast<Handle>(result.picture));
    ZeroScrap();
    const OSErr put = PutScrap(GetHandleSize(reinterpret_cast<Handle>(result.picture)), 'PICT',
                               *reinterpret_cast<Handle>(result.picture));
    HUnlock(reinterpret_cast<Handle>(result.picture));
    // PutScrap has copied the data, so the picture is no longer needed, whether or not the copy
    // succeeded.
    KillPicture(result.picture);
    // The old clipboard contents are already gone at this point, and *picture stays null.
    if (put != noErr) {
        SysBeep(1), SysBeep(1), SysBeep(1);
        return 1;
    }
    *picture = reinterpret_cast<Handle>(1);   // a flag: the clipboard holds the picture
    return 1;
}

int32_t ReadDXF(Handle* picture) {
    *picture = nullptr;
    static const SFTypeList types = {'DXF ', 0, 0, 0};
    SFReply reply{};
    SFGetFile(Point{50, 50}, nullptr, nullptr, 1, types, nullptr, &reply);
    // Cancelling is the one case that answers 0.
    if (!reply.good) return 0;
    std::string path;
    FSSpec fileSpec{};
    // If no full path can be made, the bare file name is tried, which is looked up in the current
    // directory.
    if (FSMakeFSSpec(reply.vRefNum, 0, reply.fName, &fileSpec) != noErr || FSSpecToPath(&fileSpec, &path) != noErr)
        path.assign(reinterpret_cast<const char*>(reply.fName + 1), reply.fName[0]);
    return ImportDXFFile(path, picture);
}
