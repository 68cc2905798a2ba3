// The name tree: record name -> (start cluster, id), an unbalanced binary
// search tree of nodes laid end to end in xtdata, the root at offset 0.
#pragma once

#include "XFileSystem/StoreFile.h"

#include <cstdint>
#include <string>

class XBinaryTree {
 public:
  struct ElementData {
    int32_t NameLength = 0;
    std::string Name;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Value0 = -1;
    int32_t Value1 = -1;
    int32_t Alive = 0;
  };

  // Opens or creates xtdata in folder; 3000 when neither is possible.
  explicit XBinaryTree(const std::string& folder);
  XBinaryTree(const XBinaryTree&) = delete;
  XBinaryTree& operator=(const XBinaryTree&) = delete;
  XBinaryTree(XBinaryTree&&) = default;
  XBinaryTree& operator=(XBinaryTree&&) = default;

  // Value1 (the id) when wantId is set, else Value0 (the start cluster), of
  // the live node with that name; -1 when there is none.
  int32_t Find(const std::string& name, bool wantId);
  bool Remove(const std::string& name);
  bool RemoveAt(uint32_t offset);
  // False when no whole node can be read at offset.
  bool ReadNode(uint32_t offset, ElementData& node);
  // The whole node, or (whole false) only its five trailing words.
  void WriteNode(const ElementData& node, uint32_t offset, bool whole);
  // Makes what was written since the last flush durable.
  bool Flush();

  StoreFile TreeFile;

 private:
  // The offset of the node with that name, -1 when there is none.
  int64_t Locate(const std::string& name, ElementData& node);
  void MarkRemoved(ElementData& node, uint32_t offset);
};
