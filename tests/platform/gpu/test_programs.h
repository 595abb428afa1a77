#pragma once
// Stored programs that the graphics tests draw with, each with its
// reflection table, registered in the stored-program catalogue.

#include "platform/gpu/gpu.h"

namespace gpu_test::programs {

// Vertex: POSITION0 (float2) and COLOR0 (float4), passed through.
extern const platform::gpu::ShaderCode kColorVS;
// Pixel: the interpolated colour.
extern const platform::gpu::ShaderCode kColorPS;

// Vertex: POSITION0 (float2) and VALUE0, a float, int or uint vector that
// reaches the target unchanged (as floats).
extern const platform::gpu::ShaderCode kFloatValueVS;
extern const platform::gpu::ShaderCode kIntValueVS;
extern const platform::gpu::ShaderCode kUintValueVS;
// Pixel: the flat value.
extern const platform::gpu::ShaderCode kValuePS;

// Vertex: POSITION0 (float2) x "$Globals" WorldMtx (float4x4, offset 0),
// plus Tint (float4, offset 64) passed on. Pixel: "$Globals" Color (offset
// 0) x Tint (offset 16, its own) x the vertex tint.
extern const platform::gpu::ShaderCode kConstantVS;
extern const platform::gpu::ShaderCode kConstantPS;

// Vertex: POSITION0 (float2), TEXCOORD0 (float2). Pixel: Texture0 sampled
// with Sampler0 (slot 0) times the constant buffer "Material" (slot 1,
// Scale float4).
extern const platform::gpu::ShaderCode kTextureVS;
extern const platform::gpu::ShaderCode kTexturePS;

template <class Code>
constexpr size_t SizeOf(const Code&) {
    return sizeof(Code);
}

}  // namespace gpu_test::programs
