#include "app/GifPicture.h"

#include <cstring>

CGifPicture::~CGifPicture() {
    Free();
}

void CGifPicture::Free() {
    if (m_pPicture != nullptr) {
        m_pPicture->Release();
        m_pPicture = nullptr;
    }
}

bool CGifPicture::Load(const wchar_t* typeName, UINT resourceId) {
    Free();
    const HMODULE hModule = GetModuleHandleW(nullptr);
    const HRSRC hFound = FindResourceW(hModule, MAKEINTRESOURCEW(resourceId), typeName);
    if (hFound == nullptr) {
        return false;
    }
    const DWORD nSize = SizeofResource(hModule, hFound);
    const HGLOBAL hResource = LoadResource(hModule, hFound);
    const void* pBytes = hResource != nullptr ? LockResource(hResource) : nullptr;
    if (nSize == 0 || pBytes == nullptr) {
        return false;
    }
    // The picture loader reads a stream, and a stream over a resource's own memory cannot
    // be had: the bytes go into a movable block that the stream owns and frees.
    const HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nSize);
    if (hBlock == nullptr) {
        return false;
    }
    void* pBlock = GlobalLock(hBlock);
    if (pBlock == nullptr) {
        GlobalFree(hBlock);
        return false;
    }
    std::memcpy(pBlock, pBytes, nSize);
    GlobalUnlock(hBlock);
    IStream* pStream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(hBlock, TRUE, &pStream))) {
        GlobalFree(hBlock);
        return false;
    }
    IPicture* pPicture = nullptr;
    const HRESULT hr = OleLoadPicture(pStream, static_cast<LONG>(nSize), FALSE, IID_IPicture,
                                      reinterpret_cast<void**>(&pPicture));
    pStream->Release();
    if (FAILED(hr) || pPicture == nullptr) {
        return false;
    }
    m_pPicture = pPicture;
    return true;
}

bool CGifPicture::Draw(HDC hDC, int x, int y, int width, int height) const {
    if (m_pPicture == nullptr) {
        return false;
    }
    OLE_XSIZE_HIMETRIC nWidth = 0;
    OLE_YSIZE_HIMETRIC nHeight = 0;
    if (FAILED(m_pPicture->get_Width(&nWidth)) || FAILED(m_pPicture->get_Height(&nHeight))) {
        return false;
    }
    // HIMETRIC runs upwards and device pixels downwards: the source starts at the bottom
    // edge with a negative height, or the picture comes out upside down.
    return SUCCEEDED(m_pPicture->Render(hDC, x, y, width, height, 0, nHeight, nWidth, -nHeight,
                                        nullptr));
}
