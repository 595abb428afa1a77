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

// Compute, 4 x 4 threads a group: writes "Color" ("$Globals", slot 0) with alpha (x + 16 y) / 255 into the image "Output" (unordered
// access slot 0) at its thread's position.
extern const platform::gpu::ShaderCode kFillCS;
// Compute, 8 threads a group: Values[i] = i * 3 + 1 in the read-write buffer
// "Values" (slot 1).
extern const platform::gpu::ShaderCode kCountCS;
// Compute, one thread per texel: texel (i, 0) of "Output" (slot 0) gets red
// Numbers[i] / 255 from the structured buffer "Numbers" (texture slot 2).
extern const platform::gpu::ShaderCode kShowNumbersCS;
// Pixel: no colour output; stores the interpolated colour into the image
// "Output" (slot 0) at the fragment's position.
extern const platform::gpu::ShaderCode kStoreColorPS;

template <class Code>
constexpr size_t SizeOf(const Code&) {
    return sizeof(Code);
}

}  // namespace gpu_test::programs
