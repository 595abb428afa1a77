#pragma once
// Count-prefixed tables searched by a 32-bit key through a sorted key index,
// and the one such table of the game: the text list, whose texts every
// screen fetches by id.
//
// Both bind to a buffer that belongs to whoever read the file; they point
// into it and never copy or change it. The buffer comes from outside, so the
// binding takes its size too: a head that does not fit binds a table without
// rows, and no text is handed out whose bytes or terminator lie outside the
// buffer.

#include <cstdint>

// u16 record count, 2 bytes not read, the records.
inline constexpr uint64_t kBaseDataBaseHeadSize = 4;

class clsBaseDataBase {
public:
    clsBaseDataBase() = default;
    // Leaves the key index alone: the table is a global that lives for the run.
    virtual ~clsBaseDataBase() = default;
    clsBaseDataBase(const clsBaseDataBase&) = delete;
    clsBaseDataBase& operator=(const clsBaseDataBase&) = delete;

    // The u16 count at offset 0 and the rows from offset 4. A count of 0
    // keeps an earlier key index (every search then misses); another count
    // replaces it with a new, unfilled one. A buffer shorter than the 4-byte
    // head binds with count 0.
    virtual void mBind(const uint8_t* buffer, uint64_t size);
    // A new key index of mCount keys: 1, or -1 for a count of 0 (or no memory).
    int32_t mAllocIndex();
    // Stores the count, then mAllocIndex.
    int32_t mSetCount(uint16_t count);
    // Binary search of the keys (unsigned order); -1 when absent.
    int32_t mFindIndex(uint32_t key) const;

    uint16_t mCount = 0;
    const uint8_t* mRows = nullptr;
    uint32_t* mKeys = nullptr;

protected:
    void mFreeIndex();
};

// The game-string file: u16 count n, 2 bytes not read, n entries of 12 bytes
// {u32 id ascending, u32 attribute, i32 text offset from byte 4}, the texts.
inline constexpr uint64_t kGameTextEntrySize = 12;

class clsStringList : public clsBaseDataBase {
public:
    // A file whose 4 + 12n bytes do not fit binds as a file without entries
    // (and says so on the error stream), so nothing of an earlier file is
    // searched or handed out afterwards.
    void mBind(const uint8_t* buffer, uint64_t size) override;
    // Index of the entry with the id; 0 when absent or nothing is loaded.
    int32_t mFindIndex(uint32_t id) const;
    // Whether the loaded file holds an entry of the id.
    bool mHas(uint32_t id) const;
    // Null while nothing is loaded; the empty text for a file without
    // entries or an entry whose text does not end inside the file; else the
    // entry's text (the first entry's when the id is absent).
    const char* mGetEntry(uint32_t id) const;
    // 0 while nothing is loaded or the file has no entries; else the entry's
    // attribute (the first entry's when the id is absent).
    uint32_t mGetAttribute(uint32_t id) const;
    // Frees the key index, forgets the file and sets the count to 0.
    void mRelease();

    bool mIsLoaded() const { return mEntries != nullptr; }

    const uint8_t* mEntries = nullptr;  // null while nothing is loaded

private:
    const uint8_t* mFile = nullptr;
    uint64_t mFileSize = 0;
};

extern clsStringList g_GameText;

// Binds g_GameText to the buffer of a game-string file.
void gLoadGameText(const uint8_t* buffer, uint64_t size);
// What is wrong with a game-text file, null when nothing: a header or entry
// table that does not fit, a text outside the file or cut off at its end,
// entries out of the order of their ids (the search needs it).
const char* gFindGameTextFault(const uint8_t* buffer, uint64_t size);
const char* gGetText(uint32_t id);
// The text with the id, or "" while no game text is loaded.
const char* gGetTextOrEmpty(uint32_t id);
uint32_t gGetTextAttribute(uint32_t id);
