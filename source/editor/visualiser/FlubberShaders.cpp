/*
 * Supplies the OpenGL shader sources for a ray-marched blob that moves with the sound, with a
 * light and a dark look built from one fragment body. For a pixel inside the oval window,
 * readAudio fills the global levels, placeScene turns them and the time into centres and radii,
 * and rayMarch then steps along the camera ray through map(). That order matters, because map()
 * reads the globals and does not compute them. A hit gets a normal, is shaded and tone mapped, and
 * is blended over the background; pixels outside the oval return the surface colour before any of
 * this work.
 */
#include "editor/visualiser/FlubberShaders.h"

namespace
{
// Both pictures in one body: TV(light, dark) picks a theme's constant, DARK
// its few differing steps.
const char* const fragmentBody = R"glsl(
#if DARK
#define TV(light, dark) (dark)
#else
#define TV(light, dark) (light)
#endif

uniform float iTime;
uniform vec3 iResolution;
uniform sampler2D iChannel0;
uniform vec3 uBgColor;
out vec4 fragColorOut;

#define MAX_STEPS 96
#define MAX_DIST 30.0
#define SURF_DIST TV(0.0008, 0.0005)
#define PI 3.14159265
#define S 0.48
#define MAX_RADIUS 1.6
// Zero that the compiler cannot prove: keeps short loops rolled, so the
// software renderer's JIT compiles map() once per loop rather than per step.
#define ZERO min(int(iTime), 0)

// Audio features, read once per pixel.
float subBass, bass, mid, hiMid, highs, energy, loudness, extremeLoud;

float getFreq(float f) { return texture(iChannel0, vec2(f, 0.0)).r; }
float getWave(float f) { return texture(iChannel0, vec2(f, 0.75)).r; }
float waveSample(float x) { return getWave(x) * 2.0 - 1.0; }

void readAudio()
{
    subBass = (getFreq(0.005) + getFreq(0.01)) * 0.5;
    bass = (getFreq(0.02) + getFreq(0.04) + getFreq(0.06)) * 0.333;
    mid = (getFreq(0.15) + getFreq(0.20) + getFreq(0.25)) * 0.333;
    hiMid = (getFreq(0.30) + getFreq(0.35)) * 0.5;
    highs = (getFreq(0.45) + getFreq(0.55) + getFreq(0.65)) * 0.333;
    energy = (subBass + bass + mid + highs) * 0.25;
    loudness = clamp(energy * 4.0, 0.0, 1.0);
    extremeLoud = smoothstep(0.5, 1.0, loudness);
}

vec3 hash33(vec3 p)
{
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.xxy + p.yxx) * p.zyx) * 2.0 - 1.0;
}

float noise3D(vec3 p)
{
    vec3 i = floor(p);
    vec3 f = fract(p);
    vec3 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    float n000 = dot(hash33(i), f);
    float n100 = dot(hash33(i + vec3(1.0, 0.0, 0.0)), f - vec3(1.0, 0.0, 0.0));
    float n010 = dot(hash33(i + vec3(0.0, 1.0, 0.0)), f - vec3(0.0, 1.0, 0.0));
    float n110 = dot(hash33(i + vec3(1.0, 1.0, 0.0)), f - vec3(1.0, 1.0, 0.0));
    float n001 = dot(hash33(i + vec3(0.0, 0.0, 1.0)), f - vec3(0.0, 0.0, 1.0));
    float n101 = dot(hash33(i + vec3(1.0, 0.0, 1.0)), f - vec3(1.0, 0.0, 1.0));
    float n011 = dot(hash33(i + vec3(0.0, 1.0, 1.0)), f - vec3(0.0, 1.0, 1.0));
    float n111 = dot(hash33(i + vec3(1.0, 1.0, 1.0)), f - vec3(1.0, 1.0, 1.0));
    return mix(mix(mix(n000, n100, u.x), mix(n010, n110, u.x), u.y),
               mix(mix(n001, n101, u.x), mix(n011, n111, u.x), u.y), u.z);
}

vec3 cheapCurl(vec3 p)
{
    float n = noise3D(0.3 * p);
    return vec3(sin(6.28 * n + p.y), cos(6.28 * n + p.z), sin(6.28 * n + p.x)) * 0.4;
}

float flowFBM3(vec3 p, float t, float a)
{
    // Octave i: scale 1, 2.2, 4.8; curl offset 0, 7.3, 14.6; flow speed 0.4,
    // 0.3, 0.2 (plus as much again with a); weight 0.5, 0.25, 0.125.
    float sum = 0.0;
    float weight = 0.5;
    for (int i = ZERO; i < 3; ++i)
    {
        float scale = i == 0 ? 1.0 : (i == 1 ? 2.2 : 4.8);
        float speed = 0.4 - 0.1 * float(i);
        sum += weight * noise3D(scale * p + cheapCurl(p + 7.3 * float(i)) * t * (speed + speed * a));
        weight *= 0.5;
    }
    return sum;
}

float domainWarpFast(vec3 p, float t, float a)
{
    const vec3 offsets[3] = vec3[3](vec3(0.0), vec3(5.2, 1.3, 2.8), vec3(1.7, 9.2, 4.1));
    vec3 q;
    for (int i = ZERO; i < 3; ++i)
        q[i] = flowFBM3(p + offsets[i], 0.4 * t, a);
    return flowFBM3(p + 3.5 * q, 0.25 * t, a);
}

float causticsFast(vec3 p, float t)
{
    float n = noise3D(3.0 * p + vec3(0.7 * t, 0.5 * t, 0.3 * t));
    float c = sin(5.0 * p.x + 4.0 * n + t) * sin(5.0 * p.z + 3.0 * n - 0.7 * t);
    return pow(abs(c), 0.7) * 0.5 + 0.5;
}

float sdEllipsoid(vec3 p, vec3 r)
{
    float k0 = length(p / r);
    float k1 = length(p / (r * r));
    return k0 * (k0 - 1.0) / k1;
}

float sdSphere(vec3 p, float r) { return length(p) - r; }

float smin(float a, float b, float k)
{
    float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return mix(b, a, h) - k * h * (1.0 - h);
}

vec3 clampPos(vec3 p, float m)
{
    float l = length(p);
    return l > m ? p * (m / l) : p;
}

// The scene's shapes depend only on time and audio: placed once per pixel,
// not at every step of the march.
vec3 coreRadii, blob1Centre, blob1Radii, blob2Centre, blob2Radii, blob3Centre, blob3Radii, blob4Centre, blob4Radii;
vec3 loud1Centre, loud2Centre, extreme1Centre, extreme2Centre;
float loud1Radius, loud2Radius, extreme1Radius, extreme2Radius, blendK;
bool loudPair, extremePair;

void placeScene(float t)
{
    float sb = 2.5 * subBass, bss = 2.5 * bass, md = 2.0 * mid, hgs = 1.7 * highs, nrg = energy;
    float idleB = 0.18 * sin(0.4 * t) + 0.14 * sin(0.27 * t) + 0.10 * sin(0.17 * t + 0.5) + 0.08 * cos(0.09 * t + 3.0);
    float idleX = 0.16 * sin(0.31 * t) + 0.12 * sin(0.53 * t + 1.0) + 0.09 * cos(0.13 * t + 2.0) + 0.07 * sin(0.07 * t + 5.0);
    float idleY = 0.15 * cos(0.37 * t) + 0.11 * sin(0.19 * t + 2.0) + 0.08 * sin(0.11 * t + 4.0) + 0.06 * cos(0.06 * t + 1.0);
    float idleZ = 0.13 * sin(0.43 * t + 3.0) + 0.10 * cos(0.23 * t + 1.5) + 0.07 * sin(0.08 * t + 6.0);
    float limit = MAX_RADIUS * S;

    coreRadii = S * vec3(1.1 + 0.25 * sb + 0.12 * bss + idleB + idleX,
                         0.95 - 0.06 * bss + 0.16 * md + 0.7 * idleB + idleY,
                         1.0 + 0.16 * sb + 0.04 * hgs + 0.5 * idleB + idleZ);

    float r = (0.55 + bss) * S;
    blob1Centre = clampPos(vec3(sin(0.7 * t + 2.0 * bss) * r, 0.55 * cos(0.5 * t) * r, 0.7 * sin(0.9 * t + 1.0) * r), limit);
    blob1Radii = S * vec3(0.50 + 0.28 * bss, 0.38 + 0.20 * bss, 0.44 + 0.24 * bss);

    r = (0.55 + 0.9 * md) * S;
    blob2Centre = clampPos(vec3(cos(0.9 * t + 2.0 + 3.0 * md) * r, 0.6 * sin(0.6 * t + 1.5 + 2.0 * md) * r,
                                0.8 * cos(0.7 * t + 1.5 * md) * r), limit);
    blob2Radii = S * vec3(0.42 + 0.24 * md, 0.32 + 0.16 * md, 0.37 + 0.20 * md);

    r = (0.44 + 0.75 * hgs) * S;
    blob3Centre = clampPos(vec3(sin(2.0 * t + 4.0 + 5.0 * hgs) * r, 0.55 * cos(1.8 * t + 3.0 + 4.0 * hgs) * r,
                                0.85 * sin(1.5 * t + 2.0) * r), limit);
    blob3Radii = S * vec3(0.35 + 0.20 * hgs, 0.27 + 0.14 * hgs, 0.31 + 0.18 * hgs);

    r = (0.55 + 1.2 * nrg) * S;
    blob4Centre = clampPos(vec3(cos(0.5 * t + 5.0) * r + 0.4 * S * nrg * waveSample(0.2),
                                0.3 * sin(1.2 * t) * r + 0.25 * S * nrg * waveSample(0.5),
                                0.8 * cos(0.9 * t + 1.5) * r + 0.3 * S * nrg * waveSample(0.8)), limit);
    blob4Radii = S * vec3(0.40 + 0.24 * nrg, 0.32 + 0.16 * nrg, 0.36 + 0.20 * nrg);

    loudPair = loudness > 0.35;
    loud1Centre = clampPos(S * vec3((0.4 + 1.2 * bss) * sin(1.8 * t + 4.0 * bss), 0.65 * bss * waveSample(0.3),
                                    (0.4 + 1.0 * bss) * cos(2.1 * t + 3.0 * bss)), limit);
    loud1Radius = S * (0.16 + 0.22 * bss);
    loud2Centre = clampPos(S * vec3(md * waveSample(0.1), (0.25 + 0.65 * md) * sin(1.5 * t), 0.8 * md * waveSample(0.6)), limit);
    loud2Radius = S * (0.14 + 0.18 * md);

    extremePair = extremeLoud > 0.15;
    extreme1Centre = clampPos(S * vec3((0.25 + 0.8 * hgs) * sin(3.0 * t + 6.0 * hgs), (0.18 + 0.5 * hgs) * cos(2.5 * t + 5.0 * hgs),
                                       0.65 * hgs * waveSample(0.7)), limit);
    extreme1Radius = S * (0.11 + 0.15 * hgs);
    extreme2Centre = clampPos(S * vec3(1.2 * nrg * waveSample(0.15), 0.8 * nrg * waveSample(0.45), nrg * waveSample(0.75)), limit);
    extreme2Radius = S * (0.12 + 0.16 * nrg);

    blendK = (0.18 + 0.35 * loudness) * S;
}

float map(vec3 p)
{
    float t = iTime;
    float d = sdEllipsoid(p, coreRadii);
    d -= S * (0.08 * noise3D(2.0 * p + vec3(0.2 * t, 0.15 * t, 0.18 * t)) + 0.12 * noise3D(p + vec3(0.1 * t, 0.08 * t, 0.12 * t)));
    d = smin(d, sdEllipsoid(p - blob1Centre, blob1Radii), blendK);
    d = smin(d, sdEllipsoid(p - blob2Centre, blob2Radii), blendK);
    d = smin(d, sdEllipsoid(p - blob3Centre, blob3Radii), 0.8 * blendK);
    d = smin(d, sdEllipsoid(p - blob4Centre, blob4Radii), blendK);
    if (loudPair)
    {
        d = smin(d, sdSphere(p - loud1Centre, loud1Radius), 0.7 * blendK);
        d = smin(d, sdSphere(p - loud2Centre, loud2Radius), 0.7 * blendK);
    }
    if (extremePair)
    {
        d = smin(d, sdSphere(p - extreme1Centre, extreme1Radius), 0.65 * blendK);
        d = smin(d, sdSphere(p - extreme2Centre, extreme2Radius), 0.65 * blendK);
    }
    return d;
}

vec3 surfaceNormal(vec3 p)
{
    const float e = 0.001;
    float d = map(p);
    vec3 n = vec3(0.0);
    for (int i = ZERO; i < 3; ++i)
    {
        vec3 offset = vec3(0.0);
        offset[i] = e;
        n[i] = map(p + offset) - d;
    }
    return normalize(n);
}

float rayMarch(vec3 origin, vec3 direction, out float minSeen)
{
    float d = 0.0;
    minSeen = 1.0e10;
    for (int i = 0; i < MAX_STEPS; ++i)
    {
        float h = map(origin + direction * d);
        minSeen = min(minSeen, h);
        if (h < SURF_DIST || d > MAX_DIST)
            break;
        d += 0.8 * h;
    }
    return d;
}

float softShadow(vec3 origin, vec3 direction, float k)
{
    float res = 1.0;
    float t = 0.05;
    for (int i = ZERO; i < 12; ++i)
    {
        float h = map(origin + direction * t);
        res = min(res, k * h / t);
        t += clamp(h, 0.05, 0.4);
        if (h < 0.002 || t > 6.0)
            break;
    }
    return clamp(res, 0.0, 1.0);
}

float ambientOcclusion(vec3 p, vec3 n)
{
    const float distances[3] = float[3](0.05, 0.15, 0.30);
    float o = 0.0;
    float weight = 1.0;
    for (int i = ZERO; i < 3; ++i)
    {
        o += weight * (distances[i] - map(p + distances[i] * n));
        weight *= 0.5;
    }
    return clamp(1.0 - 4.0 * o, 0.0, 1.0);
}

vec3 envMap(vec3 dir)
{
    float sun = max(dot(dir, normalize(vec3(-1.0, 1.0, 1.0))), 0.0);
    float y = dir.y;
#if DARK
    return vec3(0.06, 0.07, 0.08) + vec3(0.10, 0.18, 0.14) * max(y, 0.0)
         + vec3(0.15, 0.08, 0.22) * pow(max(dot(dir, normalize(vec3(1.0, -1.0, -1.0))), 0.0), 3.0)
         + vec3(1.0, 0.98, 0.90) * pow(sun, 256.0) * 5.0 + vec3(0.85, 0.92, 0.55) * pow(sun, 32.0) * 0.8
         + vec3(0.35, 0.25, 0.55) * pow(max(dot(dir, normalize(vec3(1.0, -0.5, -1.0))), 0.0), 64.0)
         + vec3(0.08, 0.14, 0.06) * pow(1.0 - abs(y), 8.0);
#else
    return vec3(0.88, 0.90, 0.94) + vec3(0.20, 0.20, 0.24) * max(y, 0.0) + vec3(0.14, 0.12, 0.10) * max(-y, 0.0)
         + vec3(1.0, 0.98, 0.92) * pow(sun, 128.0) * 3.0 + vec3(0.88, 0.92, 0.58) * pow(sun, 24.0) * 0.6
         + vec3(0.15, 0.10, 0.25) * pow(max(dot(dir, normalize(vec3(1.0, -0.5, -1.0))), 0.0), 32.0)
         + vec3(0.04, 0.08, 0.03) * pow(1.0 - abs(y), 6.0);
#endif
}

vec3 fluidColor(vec3 p, vec3 n, vec3 v)
{
    float t = iTime;
    float nrg = energy;
    float warp = domainWarpFast(0.5 * p, t, nrg);
    float warp2 = flowFBM3(0.3 * p + 10.0, 0.35 * t, mid);
    float b1 = smoothstep(-0.4, 0.4, warp);
    float b2 = smoothstep(-0.3, 0.5, warp2);

    vec3 coolA = TV(vec3(0.50, 0.73, 0.27), vec3(0.45, 0.68, 0.24));
    vec3 coolB = TV(vec3(0.56, 0.78, 0.30), vec3(0.52, 0.74, 0.28));
    vec3 coolC = TV(vec3(0.48, 0.70, 0.32), vec3(0.44, 0.66, 0.30));
    vec3 warmA = TV(vec3(0.58, 0.78, 0.30), vec3(0.54, 0.74, 0.28));
    vec3 warmB = TV(vec3(0.64, 0.76, 0.25), vec3(0.60, 0.72, 0.22));
    vec3 warmC = TV(vec3(0.72, 0.72, 0.20), vec3(0.70, 0.68, 0.18));
    vec3 extremeA = TV(vec3(0.80, 0.82, 0.38), vec3(0.76, 0.78, 0.35));

    vec3 cool = mix(coolA, mix(coolB, coolC, b2), b1);
    vec3 warm = mix(warmA, mix(warmB, warmC, b2), b1);
    float eBlend = smoothstep(TV(0.02, 0.05), TV(0.35, 0.40), nrg + 0.15 * warp);
    vec3 col = mix(cool, warm, eBlend);
    col = mix(col, extremeA, smoothstep(0.6, 0.95, loudness) * 0.7);

    col += mix(TV(vec3(0.42, 0.80, 0.28), vec3(0.38, 0.76, 0.25)), TV(vec3(0.88, 0.86, 0.40), vec3(0.85, 0.82, 0.38)), eBlend)
         * causticsFast(p, t) * TV(0.07 + 0.22 * loudness, 0.06 + 0.25 * loudness);

    float nv = max(dot(n, v), 0.0);
    vec3 sheen = mix(TV(vec3(0.48, 0.82, 0.32), vec3(0.44, 0.78, 0.30)), TV(vec3(0.85, 0.90, 0.42), vec3(0.82, 0.88, 0.40)), eBlend);
    col = mix(col, sheen, TV(0.35, 0.4) * (1.0 - nv) * (1.0 - nv));
    col = mix(col, col * TV(vec3(0.55, 0.42, 0.72) * 1.2, vec3(0.50, 0.38, 0.70) * 1.5),
              0.10 * (1.0 - max(dot(n, normalize(vec3(1.0, 1.0, -1.0))), 0.0)));

    float veins = pow(abs(flowFBM3(2.0 * p, 0.6 * t, nrg)), 0.35);
    col = mix(col, mix(TV(1.30, 1.35) * col, 0.55 * col, veins), TV(0.12 + 0.18 * loudness, 0.14 + 0.22 * loudness));

    float i = 6.0 * nv + t + 4.0 * highs;
    vec3 iridescence = vec3(0.545 + 0.12 * sin(i), 0.765 + 0.08 * sin(1.3 * i + 2.0), 0.290 + 0.15 * sin(0.7 * i + 4.0));
    return mix(col, iridescence, TV(0.15, 0.18) * highs);
}

vec3 fresnelSchlick(float cosine, vec3 f0) { return f0 + (1.0 - f0) * pow(1.0 - cosine, 5.0); }

// GGX distribution, Smith geometry and Schlick Fresnel; dielectric.
vec3 lightContribution(vec3 n, vec3 v, vec3 l, vec3 colour, vec3 albedo, float roughness)
{
    vec3 h = normalize(v + l);
    float nl = max(dot(n, l), 0.0);
    float nv = max(dot(n, v), 0.0);
    float nh = max(dot(n, h), 0.0);
    float alpha = roughness * roughness;
    float a2 = alpha * alpha;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float distribution = a2 / (PI * dd * dd);
    float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
    float geometry = (nv / (nv * (1.0 - k) + k)) * (nl / (nl * (1.0 - k) + k));
    vec3 f = fresnelSchlick(max(dot(h, v), 0.0), vec3(0.06));
    vec3 specular = distribution * geometry * f / (4.0 * nv * nl + 0.001);
    vec3 diffuse = (1.0 - f) * albedo / PI;
    return (diffuse + specular) * colour * nl;
}

vec3 shade(vec3 p, vec3 n, vec3 v)
{
    float t = iTime;
    float nrg = energy;
    vec3 albedo = fluidColor(p, n, v);
    float roughness = mix(TV(0.06, 0.05), TV(0.02, 0.015), smoothstep(0.0, 0.5, nrg));

    vec3 keyDir = normalize(vec3(-1.0, 1.0, 0.8));
    vec3 keyColour = TV(vec3(0.92, 0.96, 0.85) * (2.5 + 0.8 * loudness), vec3(0.95, 1.0, 0.88) * (3.0 + 1.0 * loudness));
    vec3 fillDir = normalize(vec3(1.0, -0.5, -0.8));
    vec3 fillColour = TV(vec3(0.25, 0.18, 0.42) * (0.7 + 0.4 * loudness), vec3(0.30, 0.20, 0.50) * (0.8 + 0.5 * loudness));
    vec3 rimDir = normalize(vec3(0.3, 0.5, -1.0));
    vec3 rimColour = TV(vec3(0.50, 0.82, 0.30) * (1.6 + 0.8 * loudness), vec3(0.55, 0.90, 0.35) * (2.0 + 1.0 * loudness));
    vec3 topDir = normalize(vec3(-0.8, 1.2, 1.0));
    vec3 topColour = TV(vec3(0.95, 0.95, 0.90) * (1.2 + 1.0 * loudness), vec3(1.0, 1.0, 0.95) * (1.5 + 1.5 * loudness));

    vec3 col = lightContribution(n, v, keyDir, keyColour, albedo, roughness) * softShadow(p + 0.03 * n, keyDir, 12.0);
    col += lightContribution(n, v, fillDir, fillColour, albedo, roughness);
    col += lightContribution(n, v, rimDir, rimColour, albedo, roughness);
    col += lightContribution(n, v, topDir, topColour, albedo, roughness);

    float thinness = clamp(2.5 * map(p - 0.4 * n), 0.0, 1.0);
    float through = pow(clamp(dot(v, -normalize(keyDir + 0.6 * n)), 0.0, 1.0), 2.5) * thinness + 0.4 * max(-dot(n, keyDir), 0.0);
    vec3 tint = mix(albedo * vec3(1.2, 1.1, 0.6), vec3(0.545, 0.765, 0.290) * 1.5, 0.3);
    col += keyColour * through * tint * TV(0.4 + 0.4 * nrg, 0.5 + 0.5 * nrg) * TV(0.20, 0.25);

    float nv = max(dot(n, v), 0.0);
    col += envMap(reflect(-v, n)) * fresnelSchlick(nv, vec3(0.06)) * TV(1.0, 1.3);

    vec3 refraction = envMap(refract(-v, n, 1.0 / 1.45)) * TV(vec3(0.85, 0.95, 0.80), exp(-vec3(0.8, 0.2, 1.3) * 1.5));
    col = mix(col, albedo * refraction * TV(1.5, 2.0), (1.0 - sqrt(nv)) * TV(0.15, 0.2));

    col += vec3(1.0, 1.0, 0.95) * pow(max(dot(n, normalize(v + keyDir)), 0.0), 512.0) * TV(2.0, 3.0);
    col += vec3(0.9, 1.0, 0.85) * pow(max(dot(n, normalize(v + topDir)), 0.0), 256.0) * TV(1.0, 1.5);

    float caustic = causticsFast(p + 0.1 * n, t);
    col += mix(vec3(0.4, 0.9, 0.3), vec3(0.9, 0.85, 0.3), bass) * caustic * caustic * caustic
         * TV(0.04 + 0.10 * highs, 0.05 + 0.12 * highs);

    col *= mix(TV(0.85, 0.82), 1.0, ambientOcclusion(p, n));

    vec3 glow = mix(vec3(0.20, 0.50, 0.10), vec3(0.545, 0.765, 0.290), smoothstep(0.2, 0.5, nrg));
#if DARK
    glow = mix(glow, vec3(1.0, 0.95, 0.5), smoothstep(0.6, 0.9, loudness) * 0.6);
#endif
    col += glow * pow(nrg, 1.5) * TV(0.15 + 0.3 * loudness, 0.3 + 0.8 * loudness);
    return col;
}

vec3 background(vec2 uv)
{
    float px = 1.0 / iResolution.y;
    vec3 col = uBgColor;

    // Ticks every 0.1 along both axes, one pixel wide, eight pixels long.
    vec2 toTick = abs(fract(uv / 0.1 + 0.5) - 0.5) * 0.1;
    float tickOnX = (1.0 - smoothstep(0.0, px, toTick.x)) * (1.0 - smoothstep(7.0 * px, 8.0 * px, abs(uv.y)));
    float tickOnY = (1.0 - smoothstep(0.0, px, toTick.y)) * (1.0 - smoothstep(7.0 * px, 8.0 * px, abs(uv.x)));
    col = mix(col, mix(uBgColor, vec3(0.5), 0.10), max(tickOnX, tickOnY));

    float axes = max(1.0 - smoothstep(0.6 * px - 0.5 * px, 0.6 * px + 0.5 * px, abs(uv.x)),
                     1.0 - smoothstep(0.6 * px - 0.5 * px, 0.6 * px + 0.5 * px, abs(uv.y)));
    return mix(col, mix(uBgColor, vec3(0.5), 0.16), axes);
}

void mainImage(out vec4 fragColor, vec2 c)
{
    // The oval window: outside it the surface colour and nothing else.
    vec2 n = 2.0 * c / iResolution.xy - 1.0;
    float radius = length(n);
    float w = fwidth(radius);
    float mask = 1.0 - smoothstep(0.99 - w, 0.99 + w, radius);
    if (mask < 0.001)
    {
        fragColor = vec4(uBgColor, 1.0);
        return;
    }

    readAudio();
    placeScene(iTime);

    vec2 uv = (c - 0.5 * iResolution.xy) / iResolution.y;
    vec3 bg = background(uv);

    float angle = 0.15 * iTime;
    float camDistance = 3.5 - 0.35 * loudness;
    vec3 origin = vec3(sin(angle) * camDistance, 0.7 + 0.3 * sin(0.12 * iTime), cos(angle) * camDistance);
    origin += (0.004 + 0.015 * loudness)
            * vec3(noise3D(vec3(2.0 * iTime)), noise3D(vec3(2.0 * iTime + 100.0)), 0.5 * noise3D(vec3(2.0 * iTime + 200.0)));
    vec3 forward = normalize(-origin);
    vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
    vec3 up = cross(right, forward);
    vec3 direction = mat3(right, up, forward) * normalize(vec3(uv, 1.3));

    float minSeen;
    float d = rayMarch(origin, direction, minSeen);
    float edgeWidth = max(fwidth(d), 0.015);
    vec3 pixel = bg;
    if (d < MAX_DIST)
    {
        vec3 p = origin + direction * d;
        vec3 normal = surfaceNormal(p);
        vec3 sc = shade(p, normal, -direction);
#if DARK
        sc = sc / (sc + 1.0);
        sc += max(sc - (0.55 - 0.12 * loudness), 0.0) * (0.55 + 0.4 * loudness);
#else
        sc = sc / (sc + 0.9);
        sc += max(sc - 0.6, 0.0) * 0.3;
#endif
        float a = length(c / iResolution.xy - 0.5) * TV((0.001 + 0.004 * loudness) * 22.0, (0.001 + 0.005 * loudness) * 28.0);
        sc *= TV(vec3(1.0 - 0.4 * a, 1.0 + 0.2 * a, 1.0 - 0.8 * a), vec3(1.0 - 0.5 * a, 1.0 + 0.3 * a, 1.0 - a));
        sc = pow(max(sc, vec3(0.0)), vec3(0.4545));
        float silhouette = smoothstep(0.0, TV(0.1, 0.12), max(dot(normal, -direction), 0.0));
        float edge = 1.0 - smoothstep(0.0, edgeWidth, minSeen);
        pixel = mix(bg, sc, silhouette * edge);
    }
    fragColor = vec4(mix(uBgColor, pixel, mask), 1.0);
}

void main()
{
    vec4 colour;
    mainImage(colour, gl_FragCoord.xy);
    fragColorOut = colour;
}
)glsl";
} // namespace

namespace FlubberShaders
{
// One vertex shader serves both themes, since they differ in the fragment stage alone. The pointer
// is to a string literal, which lives as long as the program, so the caller neither frees nor
// copies it.
const char* vertexSource() noexcept
{
    // Positions pass through unchanged, so the caller must supply aPosition in clip space, with -1
    // to 1 spanning the viewport on both axes. Nothing is handed on to the fragment stage, which
    // works from gl_FragCoord instead; iResolution must therefore be the viewport size in the same
    // physical pixels. The centre pixel then has radius 0 and lies inside the oval, while a corner
    // has radius 1.41, beyond the 0.99 edge, and gets the plain surface colour.
    return "#version 150\nin vec2 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
}

// Builds a new string for the theme asked for, so a change of theme needs a new compile and link.
// The program expects iTime, iResolution, uBgColor and iChannel0, whose red channel holds spectrum
// levels at height 0.0 and the waveform at 0.75, where 0.5 means silence. Energy times 4, clamped
// to 1, gives the loudness that adds shapes: energy 0.1 gives 0.4, above the 0.35 needed for the
// loud pair but too low for the extreme pair; energy 0.2 gives 0.8, for which extremeLoud is about
// 0.65, and both pairs are drawn.
juce::String fragmentSource(bool dark)
{
    // The order is fixed by GLSL: the version directive must come before any other code, and DARK
    // must be defined before the body tests it. DARK is defined as 1 or 0 in both cases because
    // the body uses #if, which looks at the value, not at whether the name exists. TV then picks
    // its second argument for 1 and its first for 0, so SURF_DIST becomes 0.0005 in the dark
    // picture and 0.0008 in the light one. The newline after the digit ends the define; without a
    // line break there, the body's text would become part of the macro.
    return juce::String("#version 150\n#define DARK ") + (dark ? "1" : "0") + "\n" + fragmentBody;
}
} // namespace FlubberShaders
