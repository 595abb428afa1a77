// Fixed-function states (blend, rasterizer, depth-stencil, sampler) and input
// layouts: their checks at creation and their GL side at draw time.

#include <strings.h>

#include <cfloat>
#include <string>

#include "platform/gpu/pipeline_internal.h"
#include "platform/os/containers.h"

namespace platform::gpu {
namespace {

// Turns pipeline state descriptions into checked objects, and later into GL calls. The create
// methods reject bad enum values up front, so the translation switches used at draw time have no
// error path. Blend, rasterizer and depth-stencil states have no GL object; their Apply functions
// write the settings into the current context on each call and use defaults for a null
// description. Samplers and input layouts do own a GL object, built on the first call of glName or
// vertexArray and kept from then on. Their destructors pass the deletion to the device's runGl.
bool ValidBlend(Blend blend, bool alpha) {
    switch (blend) {
        case Blend::Zero:
        case Blend::One:
        case Blend::SrcAlpha:
        case Blend::InvSrcAlpha:
        case Blend::DestAlpha:
        case Blend::InvDestAlpha:
        case Blend::SrcAlphaSat:
        case Blend::BlendFactor:
        case Blend::InvBlendFactor: return true;
        case Blend::SrcColor:
        case Blend::InvSrcColor:
        case Blend::DestColor:
        case Blend::InvDestColor: return !alpha;  // an alpha factor takes no colour
    }
    return false;
}

// A range test, so it holds only while Add and Max stay the first and last enumerators with no
// gaps between them. The comparison, stencil and address checks below rely on their enums in the
// same way.
bool ValidBlendOp(BlendOp op) { return op >= BlendOp::Add && op <= BlendOp::Max; }

// ApplyBlend asks only for the factors of enabled targets, which are the ones createBlendState
// checks.
GLenum GlBlend(Blend blend) {
    switch (blend) {
        case Blend::Zero: return GL_ZERO;
        case Blend::One: return GL_ONE;
        case Blend::SrcColor: return GL_SRC_COLOR;
        case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha: return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha: return GL_DST_ALPHA;
        case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor: return GL_DST_COLOR;
        case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        // Serves the alpha slot as well: GL takes the alpha component of the constant colour
        // there, so no separate GL_CONSTANT_ALPHA case is needed.
        case Blend::BlendFactor: return GL_CONSTANT_COLOR;
        case Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    // Reached only by a value outside the enum; a factor of one leaves that term unscaled.
    return GL_ONE;
}

GLenum GlBlendOp(BlendOp op) {
    switch (op) {
        case BlendOp::Add: return GL_FUNC_ADD;
        case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min: return GL_MIN;
        case BlendOp::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

bool ValidComparison(ComparisonFunc func) { return func >= ComparisonFunc::Never && func <= ComparisonFunc::Always; }

// Shared by the depth test, both stencil faces and comparison samplers, so a change here affects
// all three.
GLenum GlComparison(ComparisonFunc func) {
    switch (func) {
        case ComparisonFunc::Never: return GL_NEVER;
        case ComparisonFunc::Less: return GL_LESS;
        case ComparisonFunc::Equal: return GL_EQUAL;
        case ComparisonFunc::LessEqual: return GL_LEQUAL;
        case ComparisonFunc::Greater: return GL_GREATER;
        case ComparisonFunc::NotEqual: return GL_NOTEQUAL;
        case ComparisonFunc::GreaterEqual: return GL_GEQUAL;
        case ComparisonFunc::Always: return GL_ALWAYS;
    }
    // The fallback lets everything pass, so an unknown value hides nothing.
    return GL_ALWAYS;
}

bool ValidStencilOp(StencilOp op) { return op >= StencilOp::Keep && op <= StencilOp::Decr; }

GLenum GlStencilOp(StencilOp op) {
    switch (op) {
        case StencilOp::Keep: return GL_KEEP;
        case StencilOp::Zero: return GL_ZERO;
        case StencilOp::Replace: return GL_REPLACE;
        // The Sat pair maps to GL's plain names, which clamp: in an 8-bit stencil buffer 255 stays
        // 255 and 0 stays 0.
        case StencilOp::IncrSat: return GL_INCR;
        case StencilOp::DecrSat: return GL_DECR;
        case StencilOp::Invert: return GL_INVERT;
        // The pair without Sat wraps instead: 255 goes to 0 on increment and 0 goes to 255 on
        // decrement. Swapping it with the pair above would compile but change stencil counts at
        // the limits.
        case StencilOp::Incr: return GL_INCR_WRAP;
        case StencilOp::Decr: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

// Called only when stencilling is enabled, so a description with stencil off may leave its face
// values unset.
bool ValidStencilFace(const DepthStencilOpDesc& face) {
    return ValidStencilOp(face.stencilFailOp) && ValidStencilOp(face.stencilDepthFailOp) &&
           ValidStencilOp(face.stencilPassOp) && ValidComparison(face.stencilFunc);
}

bool ValidAddress(TextureAddressMode mode) {
    return mode >= TextureAddressMode::Wrap && mode <= TextureAddressMode::MirrorOnce;
}

GLenum GlAddress(TextureAddressMode mode) {
    switch (mode) {
        case TextureAddressMode::Wrap: return GL_REPEAT;
        case TextureAddressMode::Mirror: return GL_MIRRORED_REPEAT;
        case TextureAddressMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureAddressMode::Border: return GL_CLAMP_TO_BORDER;
        case TextureAddressMode::MirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    }
    return GL_CLAMP_TO_EDGE;
}

// Each bit of the filter value is an independent choice. For example 0x15 sets the mip, mag and
// min bits and gives linear filtering throughout, while 0x14 leaves the mip bit clear and picks
// the nearest mip level.
constexpr uint32_t kFilterMipLinear = 0x01;
constexpr uint32_t kFilterMagLinear = 0x04;
constexpr uint32_t kFilterMinLinear = 0x10;
constexpr uint32_t kFilterAnisotropic = 0x40;
constexpr uint32_t kFilterComparison = 0x80;
constexpr uint32_t kFilterBits = kFilterMipLinear | kFilterMagLinear | kFilterMinLinear | kFilterAnisotropic |
                                 kFilterComparison | 0x11;

// Common tail for the states whose constructor needs only the description. The caller computes
// valid beforehand, yet a lost device is still reported ahead of a bad argument. On success the
// caller receives the new object through state; on any other result state is left untouched.
template <class Impl, class Interface, class Desc>
Result MakeState(DeviceImpl& device, const Desc& desc, bool valid, Interface** state) {
    if (device.lost()) return kErrorDeviceRemoved;
    if (!valid) return kInvalidArgument;
    // Comes after validation, so an injected failure can hit only a request that would otherwise
    // be accepted.
    if (const Result injected = InjectedFailure(FailurePoint::CreateBuffer); Failed(injected)) return injected;
    // A null out pointer makes the call a pure check: a valid description gives kFalse and nothing
    // is allocated, an invalid one has already returned kInvalidArgument.
    if (!state) return kFalse;
    auto* made = new Impl(desc);
    if (!made) return kOutOfMemory;
    *state = made;
    return kOk;
}

}  // namespace

// ---------------------------------------------------------------- creation

Result DeviceImpl::createBlendState(const BlendDesc& desc, BlendState** state) {
    bool valid = true;
    // Looks at the whole array even when independentBlendEnable is off, although ApplyBlend then
    // reads entry 0 alone. A bad factor in a later enabled entry therefore still fails the call.
    for (const RenderTargetBlendDesc& target : desc.renderTarget) {
        // Factors and operations of a disabled target are not read at draw time either, so they
        // may hold anything.
        if (!target.blendEnable) continue;
        valid = valid && ValidBlend(target.srcBlend, false) && ValidBlend(target.destBlend, false) &&
                ValidBlend(target.srcBlendAlpha, true) && ValidBlend(target.destBlendAlpha, true) &&
                ValidBlendOp(target.blendOp) && ValidBlendOp(target.blendOpAlpha);
    }
    return MakeState<BlendStateImpl>(*this, desc, valid, state);
}

Result DeviceImpl::createRasterizerState(const RasterizerDesc& desc, RasterizerState** state) {
    const bool valid = (desc.fillMode == FillMode::Solid || desc.fillMode == FillMode::Wireframe) &&
                       desc.cullMode >= CullMode::None && desc.cullMode <= CullMode::Back;
    return MakeState<RasterizerStateImpl>(*this, desc, valid, state);
}

Result DeviceImpl::createDepthStencilState(const DepthStencilDesc& desc, DepthStencilState** state) {
    // Each half is checked only if its test is enabled, matching ApplyDepthStencil, which skips
    // depthFunc and the faces when their test is off.
    const bool valid = (!desc.depthEnable || ValidComparison(desc.depthFunc)) &&
                       (!desc.stencilEnable || (ValidStencilFace(desc.frontFace) && ValidStencilFace(desc.backFace)));
    return MakeState<DepthStencilStateImpl>(*this, desc, valid, state);
}

// Repeats the order of MakeState by hand because the sampler's constructor also takes the device,
// which its destructor needs to delete the GL name.
Result DeviceImpl::createSamplerState(const SamplerDesc& desc, SamplerState** state) {
    if (lost()) return kErrorDeviceRemoved;
    const auto filter = static_cast<uint32_t>(desc.filter);
    // Any filter bit outside the known set is refused. The comparison function counts only when
    // the comparison bit is set, since glName reads it only then. An anisotropy of 0 passes; the
    // limit is just the upper bound of 16.
    if ((filter & ~kFilterBits) != 0 || !ValidAddress(desc.addressU) || !ValidAddress(desc.addressV) ||
        !ValidAddress(desc.addressW) || desc.maxAnisotropy > 16 ||
        ((filter & kFilterComparison) && !ValidComparison(desc.comparisonFunc))) {
        return kInvalidArgument;
    }
    if (const Result injected = InjectedFailure(FailurePoint::CreateBuffer); Failed(injected)) return injected;
    if (!state) return kFalse;
    auto* made = new SamplerStateImpl(*this, desc);
    if (!made) return kOutOfMemory;
    *state = made;
    return kOk;
}

SamplerStateImpl::~SamplerStateImpl() {
    // A zero name means glName was never called, so there is no GL object to delete.
    if (name_ == 0) return;
    // The name is captured by value so that the deletion does not depend on this object, whose
    // lifetime is ending.
    device_->runGl([name = name_] { glDeleteSamplers(1, &name); });
}

// Must run with the GL context current. The description is translated once, on the first call;
// later calls return the cached name and do not look at it again.
GLuint SamplerStateImpl::glName() {
    if (name_ != 0) return name_;
    glCreateSamplers(1, &name_);
    const auto filter = static_cast<uint32_t>(desc_.filter);
    const bool mipLinear = (filter & kFilterMipLinear) != 0;
    const bool minLinear = (filter & kFilterMinLinear) != 0;
    // GL packs the minification filter and the mip filter into one enum, hence the four-way
    // choice. With the min bit set and the mip bit clear, the result is GL_LINEAR_MIPMAP_NEAREST.
    const GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                       : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(name_, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(name_, GL_TEXTURE_MAG_FILTER, (filter & kFilterMagLinear) ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_S, static_cast<GLint>(GlAddress(desc_.addressU)));
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_T, static_cast<GLint>(GlAddress(desc_.addressV)));
    glSamplerParameteri(name_, GL_TEXTURE_WRAP_R, static_cast<GLint>(GlAddress(desc_.addressW)));
    glSamplerParameterf(name_, GL_TEXTURE_LOD_BIAS, desc_.mipLodBias);
    glSamplerParameterf(name_, GL_TEXTURE_MIN_LOD, desc_.minLod);
    glSamplerParameterf(name_, GL_TEXTURE_MAX_LOD, desc_.maxLod);
    glSamplerParameterfv(name_, GL_TEXTURE_BORDER_COLOR, desc_.borderColor);
    // No else branch is needed: a newly created sampler starts with comparison off, and this code
    // runs once per object.
    if (filter & kFilterComparison) {
        glSamplerParameteri(name_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(name_, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(GlComparison(desc_.comparisonFunc)));
    }
    return name_;
}

// ---------------------------------------------------------------- GL side

void ApplyBlend(const BlendDesc* desc, const float factor[4], uint32_t, uint32_t targetCount) {
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    for (uint32_t i = 0; i < targetCount; ++i) {
        const auto target = static_cast<GLuint>(i);
        // Without a state object blending is off and all channels are written. Both must be set
        // explicitly, because the context keeps whatever the previous draw left.
        if (!desc) {
            glDisablei(GL_BLEND, target);
            glColorMaski(target, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            continue;
        }
        // With independent blending off, entry 0 governs every target, including its write mask.
        const RenderTargetBlendDesc& blend = desc->renderTarget[desc->independentBlendEnable ? i : 0];
        if (blend.blendEnable) {
            glEnablei(GL_BLEND, target);
            glBlendFuncSeparatei(target, GlBlend(blend.srcBlend), GlBlend(blend.destBlend),
                                 GlBlend(blend.srcBlendAlpha), GlBlend(blend.destBlendAlpha));
            glBlendEquationSeparatei(target, GlBlendOp(blend.blendOp), GlBlendOp(blend.blendOpAlpha));
        } else {
            glDisablei(GL_BLEND, target);
        }
        // The mask applies whether or not blending is enabled. Bits 1, 2, 4 and 8 stand for red,
        // green, blue and alpha, so a mask of 7 writes the colour and keeps the stored alpha.
        const uint8_t mask = blend.renderTargetWriteMask;
        glColorMaski(target, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }
}

// Each switch is set in both directions, on or off, so that nothing from an earlier state carries
// over. A null desc means solid fill, back-face culling and no depth bias.
void ApplyRasterizer(const RasterizerDesc* desc) {
    static constexpr RasterizerDesc kDefault{FillMode::Solid, CullMode::Back, false, 0, 0.0f, 0.0f,
                                             true,            false,          false, false};
    const RasterizerDesc& r = desc ? *desc : kDefault;
    glPolygonMode(GL_FRONT_AND_BACK, r.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (r.cullMode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(r.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // With the upper-left clip origin GL decides the facing of a triangle
    // from its window-space winding, y growing downwards as on the screen.
    glFrontFace(r.frontCounterClockwise ? GL_CCW : GL_CW);
    // GL has separate offset switches for filled and line polygons, and glPolygonMode above may
    // have chosen either, so both are switched together.
    if (r.depthBias != 0 || r.slopeScaledDepthBias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        // The slope factor comes first and the constant units second, the reverse of how one might
        // read the description.
        glPolygonOffset(r.slopeScaledDepthBias, static_cast<float>(r.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    // The sense is inverted: enabling GL_DEPTH_CLAMP is what turns off clipping against the near
    // and far planes.
    if (r.depthClipEnable) {
        glDisable(GL_DEPTH_CLAMP);
    } else {
        glEnable(GL_DEPTH_CLAMP);
    }
    if (r.scissorEnable) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// A null desc gives a less-than depth test with writes and no stencil. hasStencil tells whether
// stencilling may be used at all and overrides the description.
void ApplyDepthStencil(const DepthStencilDesc* desc, uint32_t stencilRef, bool hasStencil) {
    static constexpr DepthStencilOpDesc kKeep{StencilOp::Keep, StencilOp::Keep, StencilOp::Keep, ComparisonFunc::Always};
    static constexpr DepthStencilDesc kDefault{true, true, ComparisonFunc::Less, false, 0xFF, 0xFF, kKeep, kKeep};
    const DepthStencilDesc& d = desc ? *desc : kDefault;
    if (d.depthEnable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GlComparison(d.depthFunc));
        glDepthMask(d.depthWriteAll ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        // The depth mask also governs depth clears, so it stays closed for them too until
        // something sets it again.
        glDepthMask(GL_FALSE);
    }
    if (!d.stencilEnable || !hasStencil) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // Keeps the low eight bits before GL sees the value. GL clamps an oversized reference, so
    // 0x100 would act as 255 in an 8-bit buffer; masked, it becomes 0.
    const auto ref = static_cast<GLint>(stencilRef & 0xFF);
    // Reference and both masks are shared by the two faces; only the function and the three
    // operations differ between front and back.
    const auto apply = [&](GLenum face, const DepthStencilOpDesc& op) {
        glStencilFuncSeparate(face, GlComparison(op.stencilFunc), ref, d.stencilReadMask);
        glStencilOpSeparate(face, GlStencilOp(op.stencilFailOp), GlStencilOp(op.stencilDepthFailOp),
                            GlStencilOp(op.stencilPassOp));
        glStencilMaskSeparate(face, d.stencilWriteMask);
    };
    apply(GL_FRONT, d.frontFace);
    apply(GL_BACK, d.backFace);
}

// ---------------------------------------------------------------- input layouts

bool VertexFormat(Format format, VertexAttribute* attribute, uint32_t* bytes) {
    // bytes must equal components times the size of type, as in 4 half floats making 8, because
    // appended elements are placed by it. normalized and integer are never both set: a byte of 255
    // reaches the shader as 1.0 from a UNORM format and as the integer 255 from a UINT one.
    struct Entry {
        Format format;
        GLint components;
        GLenum type;
        bool normalized;
        bool integer;
        uint32_t bytes;
    };
    static constexpr Entry kEntries[] = {
        {Format::R32G32B32A32_FLOAT, 4, GL_FLOAT, false, false, 16},
        {Format::R32G32B32_FLOAT, 3, GL_FLOAT, false, false, 12},
        {Format::R32G32_FLOAT, 2, GL_FLOAT, false, false, 8},
        {Format::R32_FLOAT, 1, GL_FLOAT, false, false, 4},
        {Format::R16G16B16A16_FLOAT, 4, GL_HALF_FLOAT, false, false, 8},
        {Format::R16G16_FLOAT, 2, GL_HALF_FLOAT, false, false, 4},
        {Format::R16_FLOAT, 1, GL_HALF_FLOAT, false, false, 2},
        {Format::R8G8B8A8_SINT, 4, GL_BYTE, false, true, 4},
        {Format::R8G8_SINT, 2, GL_BYTE, false, true, 2},
        {Format::R8_SINT, 1, GL_BYTE, false, true, 1},
        {Format::R16G16B16A16_SINT, 4, GL_SHORT, false, true, 8},
        {Format::R16G16_SINT, 2, GL_SHORT, false, true, 4},
        {Format::R16_SINT, 1, GL_SHORT, false, true, 2},
        {Format::R32G32B32A32_SINT, 4, GL_INT, false, true, 16},
        {Format::R32G32B32_SINT, 3, GL_INT, false, true, 12},
        {Format::R32G32_SINT, 2, GL_INT, false, true, 8},
        {Format::R32_SINT, 1, GL_INT, false, true, 4},
        {Format::R8G8B8A8_UINT, 4, GL_UNSIGNED_BYTE, false, true, 4},
        {Format::R8G8_UINT, 2, GL_UNSIGNED_BYTE, false, true, 2},
        {Format::R8_UINT, 1, GL_UNSIGNED_BYTE, false, true, 1},
        {Format::R16G16B16A16_UINT, 4, GL_UNSIGNED_SHORT, false, true, 8},
        {Format::R16G16_UINT, 2, GL_UNSIGNED_SHORT, false, true, 4},
        {Format::R16_UINT, 1, GL_UNSIGNED_SHORT, false, true, 2},
        {Format::R32G32B32A32_UINT, 4, GL_UNSIGNED_INT, false, true, 16},
        {Format::R32G32B32_UINT, 3, GL_UNSIGNED_INT, false, true, 12},
        {Format::R32G32_UINT, 2, GL_UNSIGNED_INT, false, true, 8},
        {Format::R32_UINT, 1, GL_UNSIGNED_INT, false, true, 4},
        {Format::R8G8B8A8_SNORM, 4, GL_BYTE, true, false, 4},
        {Format::R8G8_SNORM, 2, GL_BYTE, true, false, 2},
        {Format::R8_SNORM, 1, GL_BYTE, true, false, 1},
        {Format::R16G16B16A16_SNORM, 4, GL_SHORT, true, false, 8},
        {Format::R16G16_SNORM, 2, GL_SHORT, true, false, 4},
        {Format::R16_SNORM, 1, GL_SHORT, true, false, 2},
        {Format::R8G8B8A8_UNORM, 4, GL_UNSIGNED_BYTE, true, false, 4},
        {Format::R8G8_UNORM, 2, GL_UNSIGNED_BYTE, true, false, 2},
        {Format::R8_UNORM, 1, GL_UNSIGNED_BYTE, true, false, 1},
        {Format::R16G16B16A16_UNORM, 4, GL_UNSIGNED_SHORT, true, false, 8},
        {Format::R16G16_UNORM, 2, GL_UNSIGNED_SHORT, true, false, 4},
        {Format::R16_UNORM, 1, GL_UNSIGNED_SHORT, true, false, 2},
    };
    for (const Entry& entry : kEntries) {
        if (entry.format != format) continue;
        attribute->components = entry.components;
        attribute->type = entry.type;
        attribute->normalized = entry.normalized;
        attribute->integer = entry.integer;
        *bytes = entry.bytes;
        return true;
    }
    return false;
}

// Works in two passes: first it places all elements in their slots, then it picks one for each
// shader input. No elements at all is accepted, with a null pointer too, but then only a shader
// without inputs succeeds.
Result DeviceImpl::createInputLayout(const InputElementDesc* elements, uint32_t count, const void* vertexCode,
                                     size_t size, InputLayout** layout) {
    if (lost()) return kErrorDeviceRemoved;
    const ShaderCode* code = ReflectShader(vertexCode, size);
    if (!code || code->stage != ShaderStage::Vertex || (count && !elements) || count > 32) return kInvalidArgument;

    // Every element's place in its slot, in element order.
    platform::Vector<VertexAttribute> placed(count);
    platform::Vector<uint32_t> divisors(kVertexSlots, 0);
    // Running end of each slot, the place where the next appended element goes.
    uint32_t slotEnds[kVertexSlots] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const InputElementDesc& element = elements[i];
        uint32_t bytes = 0;
        // The slot is checked here, before it indexes slotEnds and divisors below.
        if (!element.semanticName || element.inputSlot >= kVertexSlots ||
            !VertexFormat(element.format, &placed[i], &bytes)) {
            return kInvalidArgument;
        }
        // In one slot, an R32G32B32_FLOAT at offset 0 ends at 12, so an appended R32G32_FLOAT
        // lands at 12 and moves the end to 20. An explicit offset moves the end as well, even
        // backwards, and later appends continue from there.
        const uint32_t offset =
            element.alignedByteOffset == kAppendAlignedElement ? slotEnds[element.inputSlot] : element.alignedByteOffset;
        placed[i].slot = element.inputSlot;
        placed[i].offset = offset;
        slotEnds[element.inputSlot] = offset + bytes;
        if (element.classification == InputClassification::PerInstance) {
            // The rate belongs to the slot, not the element, so if several per-instance elements
            // share a slot the last one decides.
            divisors[element.inputSlot] = element.instanceDataStepRate;
        }
    }
    // Each input of the program takes the element of its semantic.
    platform::Vector<VertexAttribute> attributes;
    // Elements that no input asks for are dropped here, but they have already taken their space in
    // the slot, so the offsets of those after them stay right.
    for (uint32_t input = 0; input < code->inputCount; ++input) {
        const ShaderInputParameter& parameter = code->inputs[input];
        // count serves as the "not found" value, and it also stops the search at the first match
        // when a semantic occurs twice.
        uint32_t match = count;
        for (uint32_t i = 0; i < count && match == count; ++i) {
            // Name and index are compared separately and the name without regard to case, so
            // "texcoord" with index 1 matches "TEXCOORD" with index 1.
            if (elements[i].semanticIndex == parameter.semanticIndex && parameter.semanticName &&
                strcasecmp(elements[i].semanticName, parameter.semanticName) == 0) {
                match = i;
            }
        }
        if (match == count) return kInvalidArgument;
        VertexAttribute attribute = placed[match];
        // The attribute location is the input's position in the reflected list, not the element's
        // position in the caller's array.
        attribute.location = input;
        attributes.push_back(attribute);
    }
    if (const Result injected = InjectedFailure(FailurePoint::CreateBuffer); Failed(injected)) return injected;
    if (!layout) return kFalse;
    auto* made = new InputLayoutImpl(*this, std::move(attributes), std::move(divisors));
    if (!made) return kOutOfMemory;
    *layout = made;
    return kOk;
}

InputLayoutImpl::~InputLayoutImpl() {
    if (vertexArray_ == 0) return;
    device_->runGl([name = vertexArray_] { glDeleteVertexArrays(1, &name); });
}

// Needs the current GL context, like the sampler's glName. The vertex array records formats and
// slot links only; no buffer or stride is set here.
GLuint InputLayoutImpl::vertexArray() {
    if (vertexArray_ != 0) return vertexArray_;
    glCreateVertexArrays(1, &vertexArray_);
    for (const VertexAttribute& attribute : attributes_) {
        glEnableVertexArrayAttrib(vertexArray_, attribute.location);
        if (attribute.integer) {
            glVertexArrayAttribIFormat(vertexArray_, attribute.location, attribute.components, attribute.type,
                                       attribute.offset);
        } else {
            glVertexArrayAttribFormat(vertexArray_, attribute.location, attribute.components, attribute.type,
                                      attribute.normalized ? GL_TRUE : GL_FALSE, attribute.offset);
        }
        glVertexArrayAttribBinding(vertexArray_, attribute.location, attribute.slot);
    }
    // A divisor of 0 is GL's initial value for a new vertex array and means one step per vertex,
    // so those slots are skipped.
    for (uint32_t slot = 0; slot < divisors_.size(); ++slot) {
        if (divisors_[slot] != 0) glVertexArrayBindingDivisor(vertexArray_, slot, divisors_[slot]);
    }
    return vertexArray_;
}

}  // namespace platform::gpu
