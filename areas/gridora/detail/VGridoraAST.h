// The formula tree of a stored formula, built from the postfix table of its
// token block, and its rendering in the syntax of the spreadsheet area:
// operators become spreadsheet operators or functions, the plug-in's
// functions and the language's commands spreadsheet functions, and what has
// no equivalent a marker function (UNSUPPORTED_..., RUNTIME_...) that the
// spreadsheet page reports or provides.
//
// Thread rule: a builder lives for one cell, in the converting task.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "areas/gridora/detail/VGridoraConverter.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

// The decoded token of a node.
class VGridoraASTData : public VObject {
public:
    ~VGridoraASTData() override;

    int fCode = 0;
    VString fText;           // texts and names; the reference or range text
    double fReal = 0;        // 772
    int64_t fSeconds8 = 0;   // 773
    int32_t fSeconds4 = 0;   // 774
    int16_t fTable = 0;      // 1028
    int16_t fField = 0;
    int32_t fColumn = 0;   // 1031: the column and row read back from the text
    int32_t fRow = 0;
};

// A node: its data, its parent and its children in order. Child 0 is the
// operand taken from the stack first (the last operand of the formula).
// The builder owns every node; a node does not own its children.
class VGridoraASTNode : public VObject {
public:
    VGridoraASTNode() = default;
    ~VGridoraASTNode() override;

    void AppendChild(VGridoraASTNode* inChild);
    VGridoraASTNode* GetChild(size_t inIndex) const
    {
        return inIndex < fChildren.size() ? fChildren[inIndex] : nullptr;
    }
    size_t CountChildren() const { return fChildren.size(); }
    VGridoraASTNode* GetParent() const { return fParent; }
    const VGridoraASTData& GetData() const { return fData; }
    VGridoraASTData& GetData() { return fData; }

private:
    VGridoraASTData fData;
    VGridoraASTNode* fParent = nullptr;
    std::vector<VGridoraASTNode*> fChildren;
};

class VGridoraASTBuilder : public VObject {
public:
    // The kind of an operand of typed arithmetic.
    enum class Kind { kNumber, kText, kDate, kTime };

    VGridoraASTBuilder(const VGridoraConverter& inConverter, const std::vector<uint8_t>& inTokens,
                       const VJSONObject& inCell, int32_t inRow, int32_t inColumn);
    ~VGridoraASTBuilder() override;

    VGridoraASTNode* GetRoot() const { return fRoot; }

    // Appends the rendering of the node; without a node, "=" and the root.
    void BuildFormula(VString& ioText, const VGridoraASTNode* inNode, const VGridoraConverter::CellMap& inCellMap,
                      Kind* outResultKind = nullptr, int inDepth = 0) const;
    void BuildSingleOperator(VString& ioText, const char* inOperator, const VGridoraASTNode& inNode,
                             const VGridoraConverter::CellMap& inCellMap, int inDepth) const;
    bool TokenIsString(const VGridoraASTNode& inNode) const;

private:
    VGridoraASTNode* _NewNode(size_t inTokenOffsetWords);
    VGridoraASTNode* _BuildTable(size_t inStart, size_t inCount, int inDepth);
    uint16_t _WordAt(size_t inPos) const;

    void _RenderBody(VString& ioText, const VGridoraASTNode& inNode, const VGridoraConverter::CellMap& inCellMap,
                     Kind* outResultKind, int inDepth) const;
    void _RenderChild(VString& ioText, const VGridoraASTNode& inNode, size_t inIndex,
                      const VGridoraConverter::CellMap& inCellMap, int inDepth, Kind* outKind = nullptr) const;
    void _RenderArgs(VString& ioText, const VGridoraASTNode& inNode, const VGridoraConverter::CellMap& inCellMap,
                     int inDepth) const;
    void _RenderReversed(VString& ioText, const VGridoraASTNode& inNode, const char* inSeparator,
                         const VGridoraConverter::CellMap& inCellMap, int inDepth) const;
    Kind _TypedArithmetic(VString& ioText, const VGridoraASTNode& inNode, const char* inOperator,
                          const VGridoraConverter::CellMap& inCellMap, int inDepth) const;
    Kind _KindOf(const VGridoraASTNode* inNode, const VGridoraConverter::CellMap& inCellMap) const;
    bool _IsTextOperand(const VGridoraASTNode* inNode, const VGridoraConverter::CellMap& inCellMap) const;
    void _RenderFunction(VString& ioText, const VGridoraASTNode& inNode, const VGridoraConverter::CellMap& inCellMap,
                         int inDepth) const;
    void _RenderCommand(VString& ioText, const VGridoraASTNode& inNode, const VGridoraConverter::CellMap& inCellMap,
                        int inDepth) const;
    void _RenderField(VString& ioText, const VGridoraASTData& inData) const;

    const VGridoraConverter& fConverter;
    const std::vector<uint8_t>& fTokens;
    const VJSONObject& fCell;
    int32_t fRow;
    int32_t fColumn;
    size_t fTokenWords = 0;
    std::vector<std::unique_ptr<VGridoraASTNode>> fNodes;
    VGridoraASTNode* fRoot = nullptr;
};

}   // namespace ovak
