// A GIF (or any picture OLE can read) from the program's own resources, drawn stretched into
// a rectangle. The about box and the main dialog's logo use it.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

class CGifPicture {
public:
    CGifPicture() = default;
    virtual ~CGifPicture();                     // frees
    CGifPicture(const CGifPicture&) = delete;
    CGifPicture& operator=(const CGifPicture&) = delete;
    // The resource of the given type and id in the exe's module; a picture loaded before is
    // freed first, also when this load fails.
    bool Load(const wchar_t* typeName, UINT resourceId);
    // Stretches the whole picture into the rectangle; false with nothing loaded.
    bool Draw(HDC hDC, int x, int y, int width, int height) const;
    void Free();
    bool IsLoaded() const { return m_pPicture != nullptr; }
    // The loaded picture, borrowed (no reference added), for a caller that needs more of
    // it than Draw, such as its size; null with nothing loaded.
    IPicture* GetPicture() const { return m_pPicture; }
private:
    IPicture* m_pPicture = nullptr;
};
