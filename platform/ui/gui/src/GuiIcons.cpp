// Compiled with a UTF-8 execution character set: every literal here is UTF-8 for wxWidgets.
#include "GuiHostImpl.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

namespace ui::gui {
namespace {

// A bold glyph `height` pixels high, centred across an icon `side` pixels wide, its top at `top`.
void DrawMark(wxGraphicsContext& gc, const wxString& mark, double side, double height, double top,
              const wxColour& colour) {
    wxFont font(wxFontInfo(wxSize(0, std::max(1, static_cast<int>(height))))
                    .Family(wxFONTFAMILY_SWISS)
                    .Bold());
    gc.SetFont(font, colour);
    double width = 0;
    double drawn = 0;
    gc.GetTextExtent(mark, &width, &drawn);
    gc.DrawText(mark, (side - width) / 2, top);
}

}  // namespace

SystemIcon SystemIconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return SystemIcon::Stop;
        case MB_ICONQUESTION:
            return SystemIcon::Question;
        case MB_ICONEXCLAMATION:
            return SystemIcon::Exclamation;
        case MB_ICONINFORMATION:
            return SystemIcon::Information;
        default:
            return SystemIcon::None;
    }
}

const char* SystemIconName(SystemIcon icon) {
    switch (icon) {
        case SystemIcon::Stop:
            return "stop";
        case SystemIcon::Question:
            return "question";
        case SystemIcon::Exclamation:
            return "exclamation";
        case SystemIcon::Information:
            return "information";
        case SystemIcon::None:
            break;
    }
    return "none";
}

// The system's four message icons as a Windows user knows them: a white i on a blue disc, a white
// question mark on a blue disc, a black exclamation mark on a yellow triangle, a white cross on a
// red disc. Drawn here rather than taken from the desktop theme, whose icons differ.
wxBitmap DrawSystemIcon(SystemIcon icon, int size) {
    if (icon == SystemIcon::None || size <= 0) return wxBitmap();
    wxImage canvas(size, size);
    canvas.InitAlpha();
    std::fill_n(canvas.GetAlpha(), size * size, 0);
    wxBitmap bitmap(canvas, 32);
    {
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (!gc) return wxBitmap();
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        const double s = size;
        const double edge = std::max(1.0, s / 32);
        const wxColour white(255, 255, 255);
        auto disc = [&](const wxColour& fill, const wxColour& rim) {
            gc->SetBrush(wxBrush(fill));
            gc->SetPen(wxPen(rim, edge));
            gc->DrawEllipse(edge / 2, edge / 2, s - edge, s - edge);
        };
        switch (icon) {
            case SystemIcon::Information:
                disc(wxColour(28, 98, 205), wxColour(14, 62, 150));
                DrawMark(*gc, "i", s, s * 0.8, s * 0.1, white);
                break;
            case SystemIcon::Question:
                disc(wxColour(28, 98, 205), wxColour(14, 62, 150));
                DrawMark(*gc, "?", s, s * 0.8, s * 0.1, white);
                break;
            case SystemIcon::Exclamation: {
                wxGraphicsPath triangle = gc->CreatePath();
                triangle.MoveToPoint(s / 2, edge);
                triangle.AddLineToPoint(s - edge, s - edge * 2);
                triangle.AddLineToPoint(edge, s - edge * 2);
                triangle.CloseSubpath();
                gc->SetBrush(wxBrush(wxColour(252, 209, 22)));
                gc->SetPen(wxPen(wxColour(150, 110, 0), edge));
                gc->DrawPath(triangle);
                DrawMark(*gc, "!", s, s * 0.7, s * 0.2, *wxBLACK);
                break;
            }
            case SystemIcon::Stop: {
                disc(wxColour(212, 36, 36), wxColour(140, 16, 16));
                gc->SetPen(wxPen(white, std::max(2.0, s / 9), wxPENSTYLE_SOLID));
                const double a = s * 0.32;
                const double b = s - a;
                gc->StrokeLine(a, a, b, b);
                gc->StrokeLine(a, b, b, a);
                break;
            }
            case SystemIcon::None:
                break;
        }
    }
    return bitmap;
}

}  // namespace ui::gui
