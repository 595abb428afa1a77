#pragma once
// The graphics device layer, shaped like the part of the display-adapter and
// Direct3D 11 interfaces that the graphics engine calls: a factory with the
// adapter and its outputs (display-mode lists), device creation over feature
// levels and driver types, the immediate context, the swap chain of a game
// window, 2D textures with their views, clears, copies, timestamp queries,
// format-support answers and device loss; buffers, stored shader programs
// with their reflection, input layouts, fixed-function states, draws,
// compute dispatches and unordered access, and deferred contexts with
// command lists. It runs on OpenGL 4.5 core.
//
// Objects are reference counted: creation hands out one reference, addRef
// adds one, release drops one and the last release destroys the object.
// Views hold their resource, and every device child holds its device.
// Failures come back as Result codes with the Windows values the engine
// tests; the void commands of the context ignore what they cannot do.
//
// Threads. A GL context belongs to one thread. The device gets its context
// with its first swap chain, on the thread that creates that swap chain (the
// main thread, which then renders and presents): that is the device's GL
// thread. Objects may be created and released on any thread. What is created
// elsewhere (or before the first swap chain) keeps a CPU copy of its initial
// data and becomes a GL object on the GL thread at its first use there.
// Commands issued on other threads run on the GL thread, in order, at its
// next call into the layer; commands issued before the device has its first
// swap chain are dropped (there is nothing to run them on yet). Query
// results, maps and presents are for the GL thread. The last release of a
// device belongs on its GL thread too: it runs the commands still waiting.
//
// Conventions: clip space, depth range and texture origin are Direct3D's
// (row 0 of a texture is its top row); clears ignore scissor and write masks.
// The immediate context holds a reference to every object bound to it:
// clearState before the last release of the device, or they keep it alive.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/window/window.h"

namespace platform::gpu {

// ---------------------------------------------------------------- results

using Result = int32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kFalse = 1;  // a query whose data is not ready yet
inline constexpr Result kNotImplemented = static_cast<Result>(0x80004001u);
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kInvalidArgument = static_cast<Result>(0x80070057u);
inline constexpr Result kErrorInvalidCall = static_cast<Result>(0x887A0001u);
inline constexpr Result kErrorNotFound = static_cast<Result>(0x887A0002u);
inline constexpr Result kErrorMoreData = static_cast<Result>(0x887A0003u);
inline constexpr Result kErrorUnsupported = static_cast<Result>(0x887A0004u);
inline constexpr Result kErrorDeviceRemoved = static_cast<Result>(0x887A0005u);
inline constexpr Result kErrorDeviceHung = static_cast<Result>(0x887A0006u);
inline constexpr Result kErrorDeviceReset = static_cast<Result>(0x887A0007u);
inline constexpr Result kErrorNotCurrentlyAvailable = static_cast<Result>(0x887A0022u);

inline constexpr bool Failed(Result result) { return result < 0; }
inline constexpr bool Succeeded(Result result) { return result >= 0; }

// ---------------------------------------------------------------- formats

// Pixel formats by their numbers 0 to 115. Only the named ones are realised;
// checkFormatSupport answers 0 for the others.
enum class Format : uint32_t {
    UNKNOWN = 0,
    R32G32B32A32_FLOAT = 2,
    R32G32B32A32_UINT = 3,
    R32G32B32A32_SINT = 4,
    R32G32B32_FLOAT = 6,
    R32G32B32_UINT = 7,
    R32G32B32_SINT = 8,
    R16G16B16A16_FLOAT = 10,
    R16G16B16A16_UNORM = 11,
    R16G16B16A16_UINT = 12,
    R16G16B16A16_SNORM = 13,
    R16G16B16A16_SINT = 14,
    R32G32_FLOAT = 16,
    R32G32_UINT = 17,
    R32G32_SINT = 18,
    R10G10B10A2_UNORM = 24,
    R11G11B10_FLOAT = 26,
    R8G8B8A8_UNORM = 28,
    R8G8B8A8_UINT = 30,
    R8G8B8A8_SNORM = 31,
    R8G8B8A8_SINT = 32,
    R16G16_FLOAT = 34,
    R16G16_UNORM = 35,
    R16G16_UINT = 36,
    R16G16_SNORM = 37,
    R16G16_SINT = 38,
    R32_FLOAT = 41,
    R32_UINT = 42,
    R32_SINT = 43,
    R24G8_TYPELESS = 44,
    D24_UNORM_S8_UINT = 45,
    R24_UNORM_X8_TYPELESS = 46,
    R8G8_UNORM = 49,
    R8G8_UINT = 50,
    R8G8_SNORM = 51,
    R8G8_SINT = 52,
    R16_TYPELESS = 53,
    R16_FLOAT = 54,
    D16_UNORM = 55,
    R16_UNORM = 56,
    R16_UINT = 57,
    R16_SNORM = 58,
    R16_SINT = 59,
    R8_UNORM = 61,
    R8_UINT = 62,
    R8_SNORM = 63,
    R8_SINT = 64,
    A8_UNORM = 65,
    BC1_UNORM = 71,
    BC2_UNORM = 74,
    BC3_UNORM = 77,
    B5G6R5_UNORM = 85,
    B5G5R5A1_UNORM = 86,
    B8G8R8A8_UNORM = 87,
    B8G8R8X8_UNORM = 88,
    BC7_UNORM = 98,
    B4G4R4A4_UNORM = 115,
};
inline constexpr uint32_t kFormatCount = 116;

// Format-support bits (the Windows values).
inline constexpr uint32_t kFormatSupportBuffer = 0x1;
inline constexpr uint32_t kFormatSupportVertexBuffer = 0x2;
inline constexpr uint32_t kFormatSupportIndexBuffer = 0x4;
inline constexpr uint32_t kFormatSupportTexture2D = 0x20;
inline constexpr uint32_t kFormatSupportShaderLoad = 0x100;
inline constexpr uint32_t kFormatSupportShaderSample = 0x200;
inline constexpr uint32_t kFormatSupportMip = 0x1000;
inline constexpr uint32_t kFormatSupportRenderTarget = 0x4000;
inline constexpr uint32_t kFormatSupportBlendable = 0x8000;
inline constexpr uint32_t kFormatSupportDepthStencil = 0x10000;
inline constexpr uint32_t kFormatSupportCpuLockable = 0x20000;
inline constexpr uint32_t kFormatSupportDisplay = 0x80000;

struct Rational {
    uint32_t numerator;
    uint32_t denominator;
};

struct SampleDesc {
    uint32_t count;
    uint32_t quality;
};

// ---------------------------------------------------------------- objects

class Object {
public:
    virtual uint32_t addRef();
    virtual uint32_t release();

protected:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    std::atomic<uint32_t> references_{1};
};

class Device;
class DeviceContext;
class Texture2D;
class SwapChain;
class Output;

// Test hooks: make a service fail as a broken driver or display would.
enum class FailurePoint : uint32_t {
    CreateFactory,
    EnumAdapters,      // no adapter at all: kErrorNotFound from index 0
    GetAdapterDesc,
    GetDisplayModeList,
    CreateDevice,      // each driver type tried counts as one call
    CreateSwapChain,
    GetBuffer,
    ResizeBuffers,
    ResizeTarget,
    SetFullscreenState,
    GetContainingOutput,
    CreateTexture,
    CreateQuery,
    Present,           // the device is lost (reason: the result) as by a driver reset
    CreateBuffer,      // buffers, shaders, input layouts and states
    CreateShader,
    TextureStorage,    // the GL storage of a texture, as when the driver is out of memory
    Count
};
// The next `count` calls at that point fail with `result` (count < 0: every
// call until cleared). Process-wide; any thread.
void DebugInjectFailure(FailurePoint point, Result result, int count = 1);
void DebugClearInjectedFailures();

// Devices alive in the process (made and not yet destroyed), each with its
// GL context and its thread compiling programs ahead.
uint32_t DebugLiveDeviceCount();

// The pieces of drawing state (program, each target attachment, viewports,
// scissors, each fixed-function state, vertex array, each buffer and
// texture binding) the device's draws have set in GL so far: a draw sets
// only those that differ from what GL holds, so one that asks for the same
// state as the draw before it adds none. GL thread.
uint64_t DebugDrawStateWrites(Device* device);

// Region copies between textures made so far in the process (each mip of a
// whole copy counts one). A whole copy into a swap chain's back buffer is
// not made: the present shows its source, which it keeps until then (the
// buffers are discarded at each present), unless the buffer or the source is
// used otherwise first, which makes the copy then.
uint64_t DebugTextureCopies();

// Test hooks of textures. While on, BC1, BC2 and BC3 textures realised from
// then on are decoded on the CPU, as on a GL without the S3TC extension.
void DebugDecodeBlocksOnCpu(bool on);
// The texels of a mip as a shader samples them: four floats (r, g, b, a)
// each, rows top first; depth comes in red with alpha 1. On the device's GL
// thread (kErrorInvalidCall elsewhere); kInvalidArgument for staging and
// integer textures or fewer than 4 x width x height floats.
Result DebugReadTexels(Texture2D* texture, uint32_t mip, float* rgba, size_t count);

// ---------------------------------------------------------------- adapter

struct AdapterDesc {
    char description[128];  // UTF-8
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t subSysId;
    uint32_t revision;
    uint64_t dedicatedVideoMemory;  // bytes
    uint64_t dedicatedSystemMemory;
    uint64_t sharedSystemMemory;
};

enum class ScanlineOrder : uint32_t { Unspecified = 0, Progressive = 1, UpperFieldFirst = 2, LowerFieldFirst = 3 };
enum class ModeScaling : uint32_t { Unspecified = 0, Centered = 1, Stretched = 2 };

struct ModeDesc {
    uint32_t width;
    uint32_t height;
    Rational refreshRate;
    Format format;
    ScanlineOrder scanlineOrder;
    ModeScaling scaling;
};

// getDisplayModeList flags.
inline constexpr uint32_t kEnumModesInterlaced = 0x1;
inline constexpr uint32_t kEnumModesScaling = 0x2;

// A monitor: the adapter's outputs are the window layer's monitors, in its
// order, with their display modes.
class Output : public Object {
public:
    // The modes of that format (B8G8R8A8_UNORM or R8G8B8A8_UNORM; none for
    // others), progressive, in the monitor's order. With modes null, *count receives the number;
    // otherwise up to *count are written and *count set to the number
    // written, with kErrorMoreData when there were more.
    virtual Result getDisplayModeList(Format format, uint32_t flags, uint32_t* count, ModeDesc* modes) = 0;
};

// The one adapter: the OpenGL device. Its description is fixed, so that a
// re-created device finds the same adapter.
class Adapter : public Object {
public:
    virtual Result getDesc(AdapterDesc* desc) = 0;
    // kErrorNotFound past the last output.
    virtual Result enumOutputs(uint32_t index, Output** output) = 0;
};

// ---------------------------------------------------------------- swap chain

inline constexpr uint32_t kUsageShaderInput = 0x10;
inline constexpr uint32_t kUsageRenderTargetOutput = 0x20;
inline constexpr uint32_t kUsageBackBuffer = 0x40;

enum class Scaling : uint32_t { Stretch = 0, None = 1, AspectRatioStretch = 2 };
enum class SwapEffect : uint32_t { Discard = 0, Sequential = 1, FlipSequential = 3, FlipDiscard = 4 };
enum class AlphaMode : uint32_t { Unspecified = 0, Premultiplied = 1, Straight = 2, Ignore = 3 };

inline constexpr uint32_t kSwapChainFlagAllowModeSwitch = 0x2;

struct SwapChainDesc {
    uint32_t width;   // 0: the window's client size
    uint32_t height;
    Format format;    // B8G8R8A8_UNORM, R8G8B8A8_UNORM, R10G10B10A2_UNORM or R16G16B16A16_FLOAT
    bool stereo;      // must be false
    SampleDesc sample;  // one sample only
    uint32_t bufferUsage;
    uint32_t bufferCount;  // 1 to 16; kept for getDesc, one back buffer is drawn into
    Scaling scaling;       // the back buffer is always stretched over the window
    SwapEffect swapEffect;
    AlphaMode alphaMode;
    uint32_t flags;
};

struct FullscreenDesc {
    Rational refreshRate;
    ScanlineOrder scanlineOrder;
    ModeScaling scaling;
    bool windowed;
};

// makeWindowAssociation flags (recorded; the layer never switches modes on
// its own).
inline constexpr uint32_t kWindowAssociationNoWindowChanges = 0x1;
inline constexpr uint32_t kWindowAssociationNoAltEnter = 0x2;

// present flags.
inline constexpr uint32_t kPresentTest = 0x1;

class SwapChain : public Object {
public:
    // Shows the back buffer (stretched over the window) and swaps, waiting
    // for the vertical blank when syncInterval is 1 to 4. On the GL thread.
    // kErrorDeviceRemoved / kErrorDeviceReset once the device is lost;
    // kErrorInvalidCall when the window is gone or syncInterval > 4.
    // kPresentTest only reports that status.
    virtual Result present(uint32_t syncInterval, uint32_t flags) = 0;
    // Buffer 0, the back buffer (a new reference). Other indices:
    // kErrorInvalidCall (the buffers are discarded at each present).
    virtual Result getBuffer(uint32_t index, Texture2D** buffer) = 0;
    // New back buffer of that size and format (0 and UNKNOWN keep the
    // current ones; a size of 0 takes the window's). References still held
    // to the old back buffer keep a texture that is no longer shown.
    virtual Result resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags) = 0;
    // Sizes the window (windowed) or changes the display mode (full screen).
    virtual Result resizeTarget(const ModeDesc& mode) = 0;
    // Full screen at the back buffer's size, or windowed again. The output
    // argument is accepted and ignored.
    virtual Result setFullscreenState(bool fullScreen, Output* output) = 0;
    virtual Result getFullscreenState(bool* fullScreen, Output** output) = 0;
    virtual Result getDesc(SwapChainDesc* desc) = 0;
    virtual Result getFullscreenDesc(FullscreenDesc* desc) = 0;
    // The output that shows most of the window.
    virtual Result getContainingOutput(Output** output) = 0;

    // Test hook: while on, each present keeps a copy of what it put into the
    // window (B8G8R8A8 rows, top row first), read with debugReadPresented.
    virtual void debugCapturePresents(bool on) = 0;
    // Copies the last captured frame; kFalse when none was captured. With
    // pixels null only the size is returned.
    virtual Result debugReadPresented(uint32_t* width, uint32_t* height, void* pixels, uint32_t capacity) = 0;
};

class Factory : public Object {
public:
    // Adapter 0 only; kErrorNotFound past it.
    virtual Result enumAdapters(uint32_t index, Adapter** adapter) = 0;
    // The swap chain of a window of the window layer. The calling thread
    // becomes the device's GL thread when the device has none yet; a device
    // that has one accepts swap chains from that thread only
    // (kErrorInvalidCall). kErrorUnsupported when OpenGL 4.5 core is not to
    // be had on the window.
    virtual Result createSwapChainForWindow(Device* device, window::WindowHandle window, const SwapChainDesc& desc,
                                            const FullscreenDesc* fullscreen, Output* restrictToOutput,
                                            SwapChain** swapChain) = 0;
    virtual Result makeWindowAssociation(window::WindowHandle window, uint32_t flags) = 0;
};

Result CreateFactory(Factory** factory);

// ---------------------------------------------------------------- resources

enum class Usage : uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

inline constexpr uint32_t kBindVertexBuffer = 0x1;
inline constexpr uint32_t kBindIndexBuffer = 0x2;
inline constexpr uint32_t kBindConstantBuffer = 0x4;
inline constexpr uint32_t kBindShaderResource = 0x8;
inline constexpr uint32_t kBindRenderTarget = 0x20;
inline constexpr uint32_t kBindDepthStencil = 0x40;
inline constexpr uint32_t kBindUnorderedAccess = 0x80;

inline constexpr uint32_t kCpuAccessWrite = 0x10000;
inline constexpr uint32_t kCpuAccessRead = 0x20000;

enum class ResourceDimension : uint32_t { Unknown = 0, Buffer = 1, Texture2D = 3 };

class Resource : public Object {
public:
    virtual ResourceDimension getType() const = 0;
    virtual void getDevice(Device** device) = 0;
};

struct Texture2DDesc {
    uint32_t width;
    uint32_t height;
    uint32_t mipLevels;  // 0: the full chain
    uint32_t arraySize;  // 1 only
    Format format;
    SampleDesc sample;   // one sample only
    Usage usage;
    uint32_t bindFlags;
    uint32_t cpuAccessFlags;
    uint32_t miscFlags;  // none realised
};

// Initial data of one subresource. Compressed formats count rows of blocks.
struct SubresourceData {
    const void* data;
    uint32_t rowPitch;
    uint32_t slicePitch;
};

// A texture. Staging textures live in CPU memory only: copies into them read
// the GPU texture back, and map gives their bytes.
class Texture2D : public Resource {
public:
    virtual void getDesc(Texture2DDesc* desc) const = 0;
};

// View descriptions. Views are 2D over one texture; the view format is the
// texture's or, for the typeless depth formats, one of their family
// (R24G8_TYPELESS: D24_UNORM_S8_UINT / R24_UNORM_X8_TYPELESS; R16_TYPELESS:
// D16_UNORM / R16_UNORM). A null description views the whole texture in its
// own format.
struct RenderTargetViewDesc {
    Format format;
    uint32_t mipSlice;
};

inline constexpr uint32_t kDsvReadOnlyDepth = 0x1;
inline constexpr uint32_t kDsvReadOnlyStencil = 0x2;

struct DepthStencilViewDesc {
    Format format;
    uint32_t flags;
    uint32_t mipSlice;
};

// A shader samples only the view's mips: its mip 0 is the texture's
// mostDetailedMip.
struct ShaderResourceViewDesc {
    Format format;
    uint32_t mostDetailedMip;
    uint32_t mipLevels;  // UINT32_MAX: to the last mip
};

struct UnorderedAccessViewDesc {
    Format format;
    uint32_t mipSlice;
};

class View : public Object {
public:
    // The viewed resource (a new reference).
    virtual void getResource(Resource** resource) = 0;
};

class RenderTargetView : public View {
public:
    virtual void getDesc(RenderTargetViewDesc* desc) const = 0;
};
class DepthStencilView : public View {
public:
    virtual void getDesc(DepthStencilViewDesc* desc) const = 0;
};
class ShaderResourceView : public View {
public:
    virtual void getDesc(ShaderResourceViewDesc* desc) const = 0;
};
// Read and written by pixel and compute programs (setUnorderedAccessViews):
// one mip of a texture, or elements of a structured buffer.
class UnorderedAccessView : public View {
public:
    virtual void getDesc(UnorderedAccessViewDesc* desc) const = 0;
};

// ---------------------------------------------------------------- queries

enum class QueryType : uint32_t { Event = 0, Occlusion = 1, Timestamp = 2, TimestampDisjoint = 3 };

struct QueryDesc {
    QueryType type;  // Timestamp and TimestampDisjoint are realised
    uint32_t miscFlags;
};

// The data of a TimestampDisjoint query (16 bytes).
struct TimestampDisjointData {
    uint64_t frequency;  // timestamp ticks per second
    int32_t disjoint;    // non-zero: the timestamps between begin and end are unreliable
};

// getData flags.
inline constexpr uint32_t kGetDataDoNotFlush = 0x1;

class Query : public Object {
public:
    virtual void getDesc(QueryDesc* desc) const = 0;
    virtual uint32_t getDataSize() const = 0;
};

// ---------------------------------------------------------------- pipeline objects
// Buffers, stored shader programs and their reflection, input layouts, the
// fixed-function states and command lists: what a draw needs besides
// textures.

// ---- buffers

struct BufferDesc {
    uint32_t byteWidth;
    Usage usage;           // Default, Dynamic (needs CPU write access) or Immutable (needs initial data)
    uint32_t bindFlags;
    uint32_t cpuAccessFlags;
    uint32_t miscFlags;    // kMiscBufferStructured or none
    uint32_t structureByteStride;
};

inline constexpr uint32_t kMiscBufferStructured = 0x40;

// A GPU buffer. Dynamic buffers are written with map (WriteDiscard or
// WriteNoOverwrite), the others with updateSubresource.
class Buffer : public Resource {
public:
    virtual void getDesc(BufferDesc* desc) const = 0;
};

// A view of elements of a structured buffer.
struct BufferViewDesc {
    uint32_t firstElement;
    uint32_t elementCount;
};

// ---- stored shader programs

enum class ShaderStage : uint32_t { Vertex = 0, Geometry = 1, Pixel = 2, Compute = 3 };
inline constexpr uint32_t kShaderStageCount = 4;

// The kind of a bound resource of a program.
enum class ShaderInputType : uint32_t {
    ConstantBuffer = 0,
    TextureBuffer = 1,
    Texture = 2,
    Sampler = 3,
    RwTyped = 4,
    Structured = 5,
    RwStructured = 6,
    ByteAddress = 7,
    RwByteAddress = 8,
    AppendStructured = 9,
    ConsumeStructured = 10,
    RwStructuredWithCounter = 11,
};

// One input of a vertex program, in input order: its GLSL attribute is
// named semantic name + index ("TEXCOORD1") at location = its position.
struct ShaderInputParameter {
    const char* semanticName;
    uint32_t semanticIndex;
};

struct ShaderVariable {
    const char* name;
    uint32_t startOffset;  // bytes from the start of its constant buffer
    uint32_t size;         // bytes
};

// A constant buffer: a std140 uniform block. A name beginning with '$' is
// spelt with '_' in GLSL ("$Globals" is the block "_Globals").
struct ShaderConstantBuffer {
    const char* name;
    uint32_t size;  // bytes
    const ShaderVariable* variables;
    uint32_t variableCount;
};

// A bound resource and its slot. Slots of one stage map to GL by a fixed
// rule (kConstantBufferBindingsPerStage, kTextureUnitsPerStage,
// kStorageBindingsPerStage): binding = stage x per-stage count + slot. A
// texture slot is a GLSL sampler uniform of the texture's name; the sampler
// state bound to the same slot number samples it. Unordered-access slots
// (the RW types, kUnorderedAccessSlots of them) are shared by the pixel and
// compute stages, which never run together: a RwTyped slot is a GLSL image
// uniform at image unit = slot, a read-write buffer a storage block at
// binding kUnorderedAccessStorageBase + slot.
struct ShaderBinding {
    const char* name;
    ShaderInputType type;
    uint32_t bindPoint;
    uint32_t bindCount;
};

inline constexpr uint32_t kConstantBufferBindingsPerStage = 15;
inline constexpr uint32_t kTextureUnitsPerStage = 16;
inline constexpr uint32_t kStorageBindingsPerStage = 8;
inline constexpr uint32_t kUnorderedAccessSlots = 8;
inline constexpr uint32_t kUnorderedAccessStorageBase = kShaderStageCount * kStorageBindingsPerStage;

inline constexpr uint32_t kShaderCodeMagic = 0x4C53475Au;  // "ZGSL"

// A stored program: GLSL 4.50 source with the reflection table written
// beside it. Callers hand it to the layer as (address, sizeof(ShaderCode)),
// the way compiled shader code is handed over. At link time the table is
// checked against what GL reports of the program; GL drops inputs and
// uniforms the program does not use, so reflection answers from the table.
struct ShaderCode {
    uint32_t magic;  // kShaderCodeMagic
    ShaderStage stage;
    const char* name;    // for messages and the catalogue
    const char* source;  // GLSL 4.50 core
    const ShaderInputParameter* inputs;
    uint32_t inputCount;
    const ShaderConstantBuffer* constantBuffers;
    uint32_t constantBufferCount;
    const ShaderBinding* bindings;
    uint32_t bindingCount;
};

// The reflection of stored code: the program's table, or null when
// (code, size) is not a stored program.
const ShaderCode* ReflectShader(const void* code, size_t size);

// Every stored program linked into the executable registers itself by a
// global entry beside its code; the catalogue walks them, the latest entry
// first. An entry that goes leaves the catalogue. Entries are made and go on
// one thread, while no device is being made: a device reads the catalogue
// when it gets its window, to compile the programs ahead.
class StoredProgram {
public:
    explicit StoredProgram(const ShaderCode& code);
    ~StoredProgram();
    StoredProgram(const StoredProgram&) = delete;
    StoredProgram& operator=(const StoredProgram&) = delete;
    const ShaderCode& code() const { return code_; }
    const StoredProgram* next() const { return next_; }
    static const StoredProgram* first();

private:
    const ShaderCode& code_;
    // Entries are const globals; the one before an entry that goes is
    // relinked past it.
    mutable const StoredProgram* next_;
};

// Compiles the code on the device's GL thread (the calling thread must be
// it) and compares its reflection table with GL's introspection. kOk when
// they agree; otherwise what differs is written into `message`.
Result CheckStoredProgram(Device* device, const void* code, size_t size, char* message, size_t capacity);

class Shader : public Object {
public:
    virtual ShaderStage getStage() const = 0;
};

// ---- input layouts

enum class InputClassification : uint32_t { PerVertex = 0, PerInstance = 1 };
inline constexpr uint32_t kAppendAlignedElement = 0xFFFFFFFFu;

struct InputElementDesc {
    const char* semanticName;
    uint32_t semanticIndex;
    Format format;
    uint32_t inputSlot;          // 0 to 15
    uint32_t alignedByteOffset;  // or kAppendAlignedElement
    InputClassification classification;
    uint32_t instanceDataStepRate;
};

class InputLayout : public Object {};

// ---- states

enum class Blend : uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BlendFactor = 14,
    InvBlendFactor = 15,
};
enum class BlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
inline constexpr uint8_t kColorWriteAll = 0x0F;

struct RenderTargetBlendDesc {
    bool blendEnable;
    Blend srcBlend;
    Blend destBlend;
    BlendOp blendOp;
    Blend srcBlendAlpha;
    Blend destBlendAlpha;
    BlendOp blendOpAlpha;
    uint8_t renderTargetWriteMask;  // bits red, green, blue, alpha
};

struct BlendDesc {
    bool alphaToCoverageEnable;
    bool independentBlendEnable;  // otherwise target 0's entry holds for all
    RenderTargetBlendDesc renderTarget[8];
};

enum class FillMode : uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : uint32_t { None = 1, Front = 2, Back = 3 };

struct RasterizerDesc {
    FillMode fillMode;
    CullMode cullMode;
    bool frontCounterClockwise;
    int32_t depthBias;
    float depthBiasClamp;
    float slopeScaledDepthBias;
    bool depthClipEnable;
    bool scissorEnable;
    bool multisampleEnable;
    bool antialiasedLineEnable;
};

enum class ComparisonFunc : uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class StencilOp : uint32_t { Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8 };

struct DepthStencilOpDesc {
    StencilOp stencilFailOp;
    StencilOp stencilDepthFailOp;
    StencilOp stencilPassOp;
    ComparisonFunc stencilFunc;
};

struct DepthStencilDesc {
    bool depthEnable;
    bool depthWriteAll;  // else depth writes are masked
    ComparisonFunc depthFunc;
    bool stencilEnable;
    uint8_t stencilReadMask;
    uint8_t stencilWriteMask;
    DepthStencilOpDesc frontFace;
    DepthStencilOpDesc backFace;
};

// Filters by their numbers: bit 0 mip linear, bit 2 magnification linear,
// bit 4 minification linear, 0x55 anisotropic, 0x80 comparison.
enum class Filter : uint32_t {
    MinMagMipPoint = 0x00,
    MinMagPointMipLinear = 0x01,
    MinMagMipLinear = 0x15,
    Anisotropic = 0x55,
    ComparisonMinMagMipLinear = 0x95,
};
enum class TextureAddressMode : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

struct SamplerDesc {
    Filter filter;
    TextureAddressMode addressU;
    TextureAddressMode addressV;
    TextureAddressMode addressW;
    float mipLodBias;
    uint32_t maxAnisotropy;  // 1 to 16
    ComparisonFunc comparisonFunc;
    float borderColor[4];
    float minLod;
    float maxLod;
};

class BlendState : public Object {
public:
    virtual void getDesc(BlendDesc* desc) const = 0;
};
class RasterizerState : public Object {
public:
    virtual void getDesc(RasterizerDesc* desc) const = 0;
};
class DepthStencilState : public Object {
public:
    virtual void getDesc(DepthStencilDesc* desc) const = 0;
};
class SamplerState : public Object {
public:
    virtual void getDesc(SamplerDesc* desc) const = 0;
};

// ---- draws

enum class PrimitiveTopology : uint32_t {
    Undefined = 0,
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
};

struct Viewport {
    float topLeftX, topLeftY, width, height, minDepth, maxDepth;
};

struct Rect {
    int32_t left, top, right, bottom;
};

enum class ContextType : uint32_t { Immediate = 0, Deferred = 1 };

// The commands a deferred context recorded; executed on the immediate
// context in recording order.
class CommandList : public Object {};

// ---------------------------------------------------------------- device

enum class DriverType : uint32_t { Unknown = 0, Hardware = 1, Reference = 2, Null = 3, Software = 4, Warp = 5 };

enum class FeatureLevel : uint32_t {
    Level9_1 = 0x9100,
    Level9_2 = 0x9200,
    Level9_3 = 0x9300,
    Level10_0 = 0xA000,
    Level10_1 = 0xA100,
    Level11_0 = 0xB000,
    Level11_1 = 0xB100,
};

// The recursive lock the engine brackets its uploads with; with protection
// on, the immediate context's commands take it too.
class Multithread : public Object {
public:
    virtual void enter() = 0;
    virtual void leave() = 0;
    // Returns the previous setting.
    virtual bool setMultithreadProtected(bool on) = 0;
    virtual bool getMultithreadProtected() = 0;
};

class Device : public Object {
public:
    virtual Result createTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData,
                                   Texture2D** texture) = 0;
    virtual Result createRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc,
                                          RenderTargetView** view) = 0;
    virtual Result createDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc,
                                          DepthStencilView** view) = 0;
    virtual Result createShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                            ShaderResourceView** view) = 0;
    virtual Result createUnorderedAccessView(Resource* resource, const UnorderedAccessViewDesc* desc,
                                             UnorderedAccessView** view) = 0;
    virtual Result createQuery(const QueryDesc& desc, Query** query) = 0;

    // The support bits of a format; kFail (and 0) for a format not realised.
    virtual Result checkFormatSupport(Format format, uint32_t* support) = 0;
    virtual FeatureLevel getFeatureLevel() = 0;
    // The immediate context (a new reference; it shares the device's count).
    virtual void getImmediateContext(DeviceContext** context) = 0;
    virtual Result getMultithread(Multithread** multithread) = 0;
    // kOk while the device works; once lost, why (kErrorDeviceRemoved,
    // kErrorDeviceHung, kErrorDeviceReset). A lost device stays lost: every
    // creation fails with kErrorDeviceRemoved and commands do nothing.
    virtual Result getDeviceRemovedReason() = 0;

    // Test hook: lose the device now, as a driver reset would.
    virtual void debugForceDeviceLoss(Result reason = kErrorDeviceRemoved) = 0;

    // ---- buffers, shaders, input layouts, states and deferred contexts
    // Dynamic buffers need CPU write access; immutable ones initial data.
    virtual Result createBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer) = 0;
    // Views of structured buffers (kMiscBufferStructured).
    virtual Result createBufferShaderResourceView(Resource* buffer, const BufferViewDesc& desc,
                                                  ShaderResourceView** view) = 0;
    virtual Result createBufferUnorderedAccessView(Resource* buffer, const BufferViewDesc& desc,
                                                   UnorderedAccessView** view) = 0;
    // A program of that stage from stored code (ShaderCode). kInvalidArgument
    // when the code is not a stored program of the stage, or (on the GL
    // thread, where it is compiled at once) when it does not compile or its
    // table disagrees with GL; made elsewhere, it is compiled at first use.
    virtual Result createShader(ShaderStage stage, const void* code, size_t size, Shader** shader) = 0;
    // Elements are matched to the vertex program's inputs by semantic name
    // and index; every input needs one. kInvalidArgument for an unknown
    // format, a slot past 15 or an input without an element.
    virtual Result createInputLayout(const InputElementDesc* elements, uint32_t count, const void* vertexCode,
                                     size_t size, InputLayout** layout) = 0;
    virtual Result createBlendState(const BlendDesc& desc, BlendState** state) = 0;
    virtual Result createRasterizerState(const RasterizerDesc& desc, RasterizerState** state) = 0;
    virtual Result createDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state) = 0;
    virtual Result createSamplerState(const SamplerDesc& desc, SamplerState** state) = 0;
    virtual Result createDeferredContext(uint32_t flags, DeviceContext** context) = 0;
};

// clearDepthStencilView flags.
inline constexpr uint32_t kClearDepth = 0x1;
inline constexpr uint32_t kClearStencil = 0x2;

enum class MapType : uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };

struct MappedSubresource {
    void* data;
    uint32_t rowPitch;
    uint32_t depthPitch;
};

struct Box {
    uint32_t left, top, front, right, bottom, back;
};

class DeviceContext : public Object {
public:
    virtual void getDevice(Device** device) = 0;
    // Colour and depth clears of the whole view, whatever the scissor and
    // write masks (integer formats take the colour values as integers).
    virtual void clearRenderTargetView(RenderTargetView* view, const float color[4]) = 0;
    virtual void clearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) = 0;
    // Whole-resource copy between textures of the same size, mip count and
    // format; anything else is ignored.
    virtual void copyResource(Resource* destination, Resource* source) = 0;
    // Copies the box of a source subresource (null: all of it) to (x, y) of a
    // destination subresource of the same format; out-of-range copies are
    // ignored. The z coordinates must be 0 and 1.
    virtual void copySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x,
                                       uint32_t y, uint32_t z, Resource* source, uint32_t sourceSubresource,
                                       const Box* sourceBox) = 0;
    // Staging textures only: their bytes, rows of rowPitch bytes, top row
    // first, with every copy issued before done. Once the device has its GL
    // thread, only that thread maps (kErrorInvalidCall elsewhere).
    // kInvalidArgument for other textures or access the texture lacks.
    virtual Result map(Resource* resource, uint32_t subresource, MapType type, uint32_t flags,
                       MappedSubresource* mapped) = 0;
    virtual void unmap(Resource* resource, uint32_t subresource) = 0;

    // A timestamp query records the GPU time at end; a disjoint query brackets
    // timestamps with begin and end.
    virtual void begin(Query* query) = 0;
    virtual void end(Query* query) = 0;
    // kOk with the data, kFalse while not ready (or off the GL thread),
    // kErrorInvalidCall for a query never ended, kInvalidArgument for a size
    // other than getDataSize (data may be null to ask for readiness only).
    virtual Result getData(Query* query, void* data, uint32_t size, uint32_t flags) = 0;

    virtual void flush() = 0;
    // Unbinds everything the context has bound (clears and copies bind
    // nothing).
    virtual void clearState() = 0;

    // ---- pipeline state, uploads, draws and command lists
    // Null objects unbind (defaults: no blending, solid, back faces culled,
    // clockwise front faces, depth test less with writes, linear clamped
    // sampling). Stage Compute serves dispatch; draws use the others.
    virtual void setInputLayout(InputLayout* layout) = 0;
    virtual void setVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                                  const uint32_t* offsets) = 0;
    // Format R16_UINT or R32_UINT.
    virtual void setIndexBuffer(Buffer* buffer, Format format, uint32_t offset) = 0;
    virtual void setPrimitiveTopology(PrimitiveTopology topology) = 0;
    virtual void setShader(ShaderStage stage, Shader* shader) = 0;
    virtual void setConstantBuffers(ShaderStage stage, uint32_t startSlot, uint32_t count, Buffer* const* buffers) = 0;
    virtual void setShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count,
                                    ShaderResourceView* const* views) = 0;
    virtual void setSamplers(ShaderStage stage, uint32_t startSlot, uint32_t count, SamplerState* const* samplers) = 0;
    // Stages Pixel and Compute, slots below kUnorderedAccessSlots. Writes of
    // a draw or dispatch are seen by every later command. A draw with
    // pixel unordered access and no target covers the first view's size.
    virtual void setUnorderedAccessViews(ShaderStage stage, uint32_t startSlot, uint32_t count,
                                         UnorderedAccessView* const* views) = 0;
    virtual void setRasterizerState(RasterizerState* state) = 0;
    // Without viewports a draw covers its first target.
    virtual void setViewports(uint32_t count, const Viewport* viewports) = 0;
    virtual void setScissorRects(uint32_t count, const Rect* rects) = 0;
    virtual void setRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth) = 0;
    // A sample mask without bit 0 writes nothing (targets have one sample).
    virtual void setBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask) = 0;
    virtual void setDepthStencilState(DepthStencilState* state, uint32_t stencilRef) = 0;
    virtual void draw(uint32_t vertexCount, uint32_t startVertex) = 0;
    virtual void drawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) = 0;
    virtual void drawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                               uint32_t startInstance) = 0;
    virtual void drawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex,
                                      int32_t baseVertex, uint32_t startInstance) = 0;
    // Runs the bound compute program over that many thread groups, with the
    // compute stage's constant buffers, resources, samplers and unordered
    // access; nothing without a compute program.
    virtual void dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) = 0;
    // Writes a buffer (the box's left and right, in bytes; null: all of it)
    // or a texture mip (the box in texels, rows rowPitch bytes apart).
    virtual void updateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                                   uint32_t rowPitch, uint32_t depthPitch) = 0;
    virtual ContextType getType() = 0;
    // Deferred contexts: what was recorded, as a new command list; the
    // context starts empty again. kInvalidArgument on the immediate context.
    virtual Result finishCommandList(bool restoreState, CommandList** list) = 0;
    // Replays a command list; after it the context's state is the default
    // one (restoreState is accepted and ignored).
    virtual void executeCommandList(CommandList* list, bool restoreState) = 0;
};

// Creates the device and its immediate context. Hardware, WARP and reference
// drivers all give the OpenGL device; an adapter may be given only with the
// driver type Unknown. The created level is the first of the list (all seven
// levels are realised); an empty list is kInvalidArgument.
Result CreateDevice(Adapter* adapter, DriverType driverType, uint32_t flags, const FeatureLevel* featureLevels,
                    uint32_t featureLevelCount, Device** device, FeatureLevel* createdLevel,
                    DeviceContext** immediateContext);

}  // namespace platform::gpu
