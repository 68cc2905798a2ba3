/*
 * Keeps the name tree in one file of nodes. Each node is a 4-byte name length, the name bytes,
 * then five little-endian words: the left and right child offsets, the two values and a live flag.
 * Locate descends from the root at offset 0 in strcmp order, reading each node through ReadNode,
 * which checks that the whole node fits in the file. Removal never unlinks a node: MarkRemoved
 * rewrites only its trailing words, so the node still guides later descents while Find passes it
 * over.
 */
#include "XFileSystem/XBinaryTree.h"

#include <cstring>
#include <vector>

namespace {
constexpr unsigned long kWriteFailedLine = 520;
// NameLength and the five words.
constexpr int64_t kNodeWords = 24;
}  // namespace

XBinaryTree::XBinaryTree(const std::string& folder) {
  bool created;
  TreeFile = OpenStoreFile(folder, "xtdata", true, created);
  if (!TreeFile) throw 3000;
}

bool XBinaryTree::Flush() { return TreeFile.Flush(); }

bool XBinaryTree::ReadNode(uint32_t offset, ElementData& node) {
  const int64_t size = TreeFile.Length();
  uint8_t word[4];
  // With a 30-byte file, offset 8 fails at once, since 8 + 24 exceeds 30.
  if (size < 0 || offset + kNodeWords > size || !TreeFile.Read(offset, word, 4))
    return false;
  const int32_t nameLength = LoadI32(word);
  // A name longer than what the file still holds cannot be a node's.
  if (nameLength < 0 || offset + kNodeWords + nameLength > size) return false;
  // One spare zero ends the name; Name takes the bytes up to the first zero, at most nameLength of
  // them.
  std::vector<char> name(static_cast<size_t>(nameLength) + 1, 0);
  uint8_t words[20];
  if (!TreeFile.Read(offset + int64_t{4}, name.data(), static_cast<size_t>(nameLength)) ||
      !TreeFile.Read(offset + int64_t{4} + nameLength, words, 20))
    return false;
  node.NameLength = nameLength;
  node.Name = name.data();
  node.Left = LoadI32(words);
  node.Right = LoadI32(words + 4);
  node.Value0 = LoadI32(words + 8);
  node.Value1 = LoadI32(words + 12);
  node.Alive = LoadI32(words + 16);
  return true;
}

void XBinaryTree::WriteNode(const ElementData& node, uint32_t offset, bool whole) {
  std::vector<uint8_t> bytes;
  if (whole) {
    bytes.resize(4);
    StoreI32(bytes.data(), node.NameLength);
    // The name is padded with zeros or cut so that exactly NameLength bytes are written, keeping
    // the words where ReadNode looks for them.
    bytes.resize(4 + static_cast<size_t>(node.NameLength), 0);
    std::memcpy(bytes.data() + 4, node.Name.data(),
                std::min(node.Name.size(), static_cast<size_t>(node.NameLength)));
  }
  const size_t at = bytes.size();
  bytes.resize(at + 20);
  const int32_t words[5] = {node.Left, node.Right, node.Value0, node.Value1, node.Alive};
  for (int i = 0; i < 5; ++i) StoreI32(bytes.data() + at + 4 * i, words[i]);
  // Without the head, the five words go straight after the name, at offset + 4 + NameLength.
  const int64_t position = whole ? offset : static_cast<int64_t>(offset) + 4 + node.NameLength;
  if (!TreeFile.Write(position, bytes.data(), bytes.size()))
    StoreWriteFailed(kWriteFailedLine);
}

int64_t XBinaryTree::Locate(const std::string& name, ElementData& node) {
  // Every step visits another node, so a descent longer than the file has
  // nodes went round in a loop.
  const int64_t size = TreeFile.Length();
  uint32_t offset = 0;
  // Example: a 100-byte file allows steps 0 to 4, five node reads, before the descent gives up.
  for (int64_t steps = 0; steps <= size / kNodeWords; ++steps) {
    if (!ReadNode(offset, node)) return -1;
    const int order = std::strcmp(name.c_str(), node.Name.c_str());
    if (order == 0) return offset;
    const int32_t child = order < 0 ? node.Left : node.Right;
    // Offset 0 is the root, so it can never be a child, and 0 means there is no child.
    if (child == 0) return -1;
    offset = static_cast<uint32_t>(child);
  }
  return -1;
}

void XBinaryTree::MarkRemoved(ElementData& node, uint32_t offset) {
  node.Alive = 0;
  node.Value0 = -1;
  node.Value1 = -1;
  WriteNode(node, offset, false);
}

int32_t XBinaryTree::Find(const std::string& name, bool wantId) {
  ElementData node;
  if (Locate(name, node) < 0 || node.Alive == 0) return -1;
  return wantId ? node.Value1 : node.Value0;
}

bool XBinaryTree::Remove(const std::string& name) {
  ElementData node;
  // Locate ignores Alive, so removing a name that was already removed still succeeds.
  const int64_t offset = Locate(name, node);
  if (offset < 0) return false;
  MarkRemoved(node, static_cast<uint32_t>(offset));
  return true;
}

bool XBinaryTree::RemoveAt(uint32_t offset) {
  ElementData node;
  if (!ReadNode(offset, node)) return false;
  MarkRemoved(node, offset);
  return true;
}
