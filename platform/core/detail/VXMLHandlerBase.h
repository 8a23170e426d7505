// The small bases of the toolbox XML parser as other code derives from
// them: IXMLHandler (a counted handler of elements, attributes and text)
// and VXMLParser (holds its handler and a text). The parsing itself is the
// XML layer's (platform/xml); these declarations only carry the shapes.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class IXMLHandler : public IRefCountable {
public:
    IXMLHandler() = default;
    ~IXMLHandler() override = default;

    // Called in document order; the defaults ignore what they are given.
    // StartElement answers the handler for the children (this one by default,
    // retained for the caller) or null to skip them.
    virtual IXMLHandler* StartElement(const VString& inName)
    {
        Retain();
        return this;
    }
    virtual void EndElement(const VString& inName) {}
    virtual void SetAttribute(const VString& inName, const VString& inValue) {}
    virtual void SetText(const VString& inText) {}

    const VString& GetText() const { return fText; }
    void SetHandlerText(const VString& inText) { fText = inText; }
    uint64_t GetRefCon() const { return fRefCon; }
    void SetRefCon(uint64_t inRefCon) { fRefCon = inRefCon; }

private:
    VString fText;
    uint64_t fRefCon = 0;
};

class VXMLParser : public VObject {
public:
    VXMLParser() = default;
    explicit VXMLParser(IXMLHandler* inHandler) : fHandler(inHandler) {}
    // Releases the handler first, then the text goes with the object.
    ~VXMLParser() override { fHandler = nullptr; }

    IXMLHandler* GetHandler() const { return fHandler.Get(); }
    void SetHandler(IXMLHandler* inHandler) { fHandler = inHandler; }
    const VString& GetText() const { return fText; }
    void SetText(const VString& inText) { fText = inText; }

private:
    VString fText;
    VRefPtr<IXMLHandler> fHandler;
};

}   // namespace ovak
