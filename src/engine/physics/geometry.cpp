#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geometry {
namespace {

// Closer than this counts as touching: a sweep that starts there and goes further in is stopped at
// once instead of being let through by rounding.
constexpr double kTouch = 1e-7;
// A capsule axis this close to a box axis is treated as parallel to it (quarter turns made of
// float quaternions are off by far less).
constexpr double kAligned = 1.0 - 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

DVec3 toLocal(const Box& b, const DVec3& p) {
  const DVec3 q = p - b.center;
  return {glm::dot(q, b.axis[0]), glm::dot(q, b.axis[1]), glm::dot(q, b.axis[2])};
}

DVec3 dirToLocal(const Box& b, const DVec3& d) {
  return {glm::dot(d, b.axis[0]), glm::dot(d, b.axis[1]), glm::dot(d, b.axis[2])};
}

DVec3 dirToWorld(const Box& b, const DVec3& n) { return b.axis[0] * n.x + b.axis[1] * n.y + b.axis[2] * n.z; }

DVec3 normalized(const DVec3& v) {
  const double len = glm::length(v);
  return len > 0 ? v / len : DVec3(0, 1, 0);
}

void keepNearest(bool found, const Hit& h, bool& any, Hit& best) {
  if (found && (!any || h.t < best.t)) {
    best = h;
    any = true;
  }
}

// Entry of `o + t d` (t in 0..tMax) into a sphere, from outside.
bool raySphere(const DVec3& c, double r, const DVec3& o, const DVec3& d, double tMax, Hit& hit) {
  const DVec3 m = o - c;
  const double a = glm::dot(d, d);
  const double b = glm::dot(m, d);
  const double cc = glm::dot(m, m) - r * r;
  if (a <= 0 || cc <= 0 || b >= 0) return false;
  const double disc = b * b - a * cc;
  if (disc < 0) return false;
  const double t = std::max(0.0, (-b - std::sqrt(disc)) / a);
  if (t > tMax) return false;
  hit.t = t;
  hit.normal = normalized(m + d * t);
  return true;
}

// Entry through the side of the cylinder of radius r around segment ab, between its end discs.
bool rayCylinderSide(const DVec3& a, const DVec3& b, double r, const DVec3& o, const DVec3& d, double tMax,
                     Hit& hit) {
  const DVec3 ab = b - a;
  const double len2 = glm::dot(ab, ab);
  if (len2 <= 0) return false;
  const DVec3 ao = o - a;
  const DVec3 dp = d - ab * (glm::dot(d, ab) / len2);
  const DVec3 op = ao - ab * (glm::dot(ao, ab) / len2);
  const double qa = glm::dot(dp, dp);
  const double qb = glm::dot(op, dp);
  const double qc = glm::dot(op, op) - r * r;
  if (qa <= 0 || qc <= 0 || qb >= 0) return false;
  const double disc = qb * qb - qa * qc;
  if (disc < 0) return false;
  const double t = std::max(0.0, (-qb - std::sqrt(disc)) / qa);
  if (t > tMax) return false;
  const double s = glm::dot(ao + d * t, ab) / len2;
  if (s < 0 || s > 1) return false;
  hit.t = t;
  hit.normal = normalized(op + dp * t);
  return true;
}

// Entry into the capsule around segment ab; the origin must lie outside it.
bool rayCapsuleFromOutside(const DVec3& a, const DVec3& b, double r, const DVec3& o, const DVec3& d, double tMax,
                           Hit& hit) {
  bool any = false;
  Hit h;
  keepNearest(rayCylinderSide(a, b, r, o, d, tMax, h), h, any, hit);
  keepNearest(raySphere(a, r, o, d, tMax, h), h, any, hit);
  keepNearest(raySphere(b, r, o, d, tMax, h), h, any, hit);
  return any;
}

double segmentPointDistance(const DVec3& a, const DVec3& b, const DVec3& p) {
  const DVec3 ab = b - a;
  const double len2 = glm::dot(ab, ab);
  const double s = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return glm::length(p - (a + ab * s));
}

// Entry of `o + t d` into the box of half extents h grown by r on every side (rounded edges and
// corners), box-local; the origin must lie outside that shape.
bool rayRoundedBox(const DVec3& h, double r, const DVec3& o, const DVec3& d, double tMax, Hit& hit) {
  double tEnter = -kInf, tExit = kInf;
  int axis = -1;
  for (int k = 0; k < 3; ++k) {
    const double e = h[k] + r;
    if (d[k] == 0) {
      if (std::abs(o[k]) > e) return false;
      continue;
    }
    double t1 = (-e - o[k]) / d[k], t2 = (e - o[k]) / d[k];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tEnter) {
      tEnter = t1;
      axis = k;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  if (tExit < 0 || tEnter > tMax) return false;
  if (tEnter >= 0 && axis >= 0) {
    const DVec3 p = o + d * tEnter;
    bool onFace = true;
    for (int j = 0; j < 3; ++j)
      if (j != axis && std::abs(p[j]) > h[j]) onFace = false;
    if (onFace || r == 0) {  // a plain box has no rounded edges: the slab entry is exact
      hit.t = tEnter;
      hit.normal = DVec3(0.0);
      hit.normal[axis] = d[axis] < 0 ? 1.0 : -1.0;
      return true;
    }
  }
  // Past a face's edge the entry is on the rounded edges (a capsule around each box edge).
  bool any = false;
  Hit edgeHit;
  for (int k = 0; k < 3; ++k) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    for (double si : {-1.0, 1.0})
      for (double sj : {-1.0, 1.0}) {
        DVec3 a, b;
        a[k] = -h[k];
        b[k] = h[k];
        a[i] = b[i] = si * h[i];
        a[j] = b[j] = sj * h[j];
        keepNearest(rayCapsuleFromOutside(a, b, r, o, d, tMax, edgeHit), edgeHit, any, hit);
      }
  }
  return any;
}

// Signed distance from a box-local point to the box, with the outward direction.
double pointBoxDistance(const DVec3& q, const DVec3& h, DVec3& grad) {
  const DVec3 dd = glm::abs(q) - h;
  if (dd.x > 0 || dd.y > 0 || dd.z > 0) {
    const DVec3 out = glm::max(dd, DVec3(0.0));
    const double len = glm::length(out);
    grad = normalized(DVec3(q.x < 0 ? -out.x : out.x, q.y < 0 ? -out.y : out.y, q.z < 0 ? -out.z : out.z));
    return len;
  }
  int k = 0;
  if (dd.y > dd[k]) k = 1;
  if (dd.z > dd[k]) k = 2;
  grad = DVec3(0.0);
  grad[k] = q[k] < 0 ? -1.0 : 1.0;
  return dd[k];
}

// Signed distance from the segment p + s v (|s| <= a), box-local, to the box. The point-to-box
// signed distance is convex, so along the segment a golden-section search finds its minimum.
double segmentBoxDistance(const DVec3& p, const DVec3& v, double a, const DVec3& h, DVec3& grad) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(v[k]) >= kAligned) {
      DVec3 hh = h;
      hh[k] += a;
      return pointBoxDistance(p, hh, grad);
    }
  if (a <= 0) return pointBoxDistance(p, h, grad);
  constexpr double kGolden = 0.6180339887498949;
  double lo = -a, hi = a;
  double s1 = hi - kGolden * (hi - lo), s2 = lo + kGolden * (hi - lo);
  DVec3 g;
  double f1 = pointBoxDistance(p + v * s1, h, g), f2 = pointBoxDistance(p + v * s2, h, g);
  for (int it = 0; it < 80 && hi - lo > 1e-12; ++it) {
    if (f1 <= f2) {
      hi = s2;
      s2 = s1;
      f2 = f1;
      s1 = hi - kGolden * (hi - lo);
      f1 = pointBoxDistance(p + v * s1, h, g);
    } else {
      lo = s1;
      s1 = s2;
      f1 = f2;
      s2 = lo + kGolden * (hi - lo);
      f2 = pointBoxDistance(p + v * s2, h, g);
    }
  }
  // The ends are candidates too: the minimum may sit on them.
  double best = kInf;
  for (double s : {-a, 0.5 * (lo + hi), a}) {
    DVec3 gs;
    const double f = pointBoxDistance(p + v * s, h, gs);
    if (f < best) {
      best = f;
      grad = gs;
    }
  }
  return best;
}

// A capsule with an axis in no box axis's direction: its end spheres against the rounded box,
// the box's corners against its side, and the box's edges against its axis.
bool sweepGeneral(const DVec3& p, const DVec3& v, double a, double r, const DVec3& d, const DVec3& h, Hit& hit) {
  bool any = false;
  Hit hh;
  keepNearest(rayRoundedBox(h, r, p + v * a, d, 1.0, hh), hh, any, hit);
  keepNearest(rayRoundedBox(h, r, p - v * a, d, 1.0, hh), hh, any, hit);
  const DVec3 top = p + v * a, bottom = p - v * a;
  for (int c = 0; c < 8; ++c) {
    const DVec3 corner((c & 1) ? h.x : -h.x, (c & 2) ? h.y : -h.y, (c & 4) ? h.z : -h.z);
    // The corner moving by -d against the resting capsule side; its normal points at the corner.
    if (rayCylinderSide(bottom, top, r, corner, -d, 1.0, hh)) {
      hh.normal = -hh.normal;
      keepNearest(true, hh, any, hit);
    }
  }
  for (int k = 0; k < 3; ++k) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    DVec3 f(0.0);
    f[k] = 1;
    const DVec3 n = glm::cross(v, f);
    const double nl = glm::length(n);
    if (nl < 1e-9) continue;  // parallel: the corner and end-sphere tests cover it
    const DVec3 nn = n / nl;
    for (double si : {-1.0, 1.0})
      for (double sj : {-1.0, 1.0}) {
        DVec3 q0;
        q0[k] = -h[k];
        q0[i] = si * h[i];
        q0[j] = sj * h[j];
        const double d0 = glm::dot(p - q0, nn), rate = glm::dot(d, nn);
        double t;
        if (d0 > r && rate < 0) t = (r - d0) / rate;
        else if (d0 < -r && rate > 0) t = (-r - d0) / rate;
        else continue;
        if (t > 1) continue;
        const DVec3 e = p + d * t - q0;
        const double b = glm::dot(v, f), denom = 1 - b * b;
        const double s = (b * glm::dot(f, e) - glm::dot(v, e)) / denom;
        const double w = glm::dot(f, e) + s * b;
        if (s < -a || s > a || w < 0 || w > 2 * h[k]) continue;
        keepNearest(true, Hit{t, d0 > 0 ? nn : -nn}, any, hit);
      }
  }
  return any;
}

}  // namespace

bool contains(const Box& box, const DVec3& p) {
  const DVec3 q = toLocal(box, p);
  for (int k = 0; k < 3; ++k)
    if (std::abs(q[k]) > box.half[k] + 1e-9) return false;
  return true;
}

bool contains(const Capsule& c, const DVec3& p) {
  const DVec3 up(0, c.halfSegment, 0);
  return segmentPointDistance(c.center - up, c.center + up, p) <= c.radius + 1e-9;
}

bool raycast(const Box& box, const DVec3& origin, const DVec3& dir, double tMax, Hit& hit) {
  if (contains(box, origin)) return false;
  if (!rayRoundedBox(box.half, 0.0, toLocal(box, origin), dirToLocal(box, dir), tMax, hit)) return false;
  hit.normal = dirToWorld(box, hit.normal);
  return true;
}

bool raycast(const Capsule& c, const DVec3& origin, const DVec3& dir, double tMax, Hit& hit) {
  if (contains(c, origin)) return false;
  const DVec3 up(0, c.halfSegment, 0);
  return rayCapsuleFromOutside(c.center - up, c.center + up, c.radius, origin, dir, tMax, hit);
}

double distance(const Capsule& c, const Box& box, DVec3& normal) {
  DVec3 g;
  const double d = segmentBoxDistance(toLocal(box, c.center), dirToLocal(box, DVec3(0, 1, 0)), c.halfSegment,
                                      box.half, g) -
                   c.radius;
  normal = dirToWorld(box, g);
  return d;
}

double distance(const Capsule& c, const Capsule& other, DVec3& normal) {
  const DVec3 delta = c.center - other.center;
  const double reach = c.halfSegment + other.halfSegment;
  const double gap = std::max(std::abs(delta.y) - reach, 0.0);
  const DVec3 w(delta.x, delta.y < 0 ? -gap : gap, delta.z);
  const double len = glm::length(w);
  normal = len > 0 ? w / len : DVec3(1, 0, 0);
  return len - c.radius - other.radius;
}

bool sweep(const Capsule& c, const DVec3& motion, const Box& box, Hit& hit) {
  const DVec3 p = toLocal(box, c.center), d = dirToLocal(box, motion), v = dirToLocal(box, DVec3(0, 1, 0));
  const double a = c.halfSegment, r = c.radius;
  const DVec3& h = box.half;
  const DVec3 reach = glm::abs(v) * a + r;
  bool near = true;
  for (int k = 0; k < 3; ++k) {
    const double lo = std::min(p[k], p[k] + d[k]) - reach[k], hi = std::max(p[k], p[k] + d[k]) + reach[k];
    if (lo > h[k] + kTouch || hi < -h[k] - kTouch) return false;
    if (std::abs(p[k]) > h[k] + reach[k] + kTouch) near = false;
  }
  if (near) {
    DVec3 g;
    if (segmentBoxDistance(p, v, a, h, g) - r <= kTouch) {
      if (glm::dot(d, g) >= 0) return false;
      hit.t = 0;
      hit.normal = dirToWorld(box, g);
      return true;
    }
  }
  bool found = false;
  for (int k = 0; k < 3 && !found; ++k)
    if (std::abs(v[k]) >= kAligned) {
      DVec3 hh = h;
      hh[k] += a;
      if (!rayRoundedBox(hh, r, p, d, 1.0, hit)) return false;
      found = true;
    }
  if (!found && !sweepGeneral(p, v, a, r, d, h, hit)) return false;
  hit.normal = dirToWorld(box, hit.normal);
  return glm::dot(hit.normal, motion) < 0;
}

bool sweep(const Capsule& c, const DVec3& motion, const Capsule& other, Hit& hit) {
  DVec3 n;
  if (distance(c, other, n) <= kTouch) {
    if (glm::dot(motion, n) >= 0) return false;
    hit.t = 0;
    hit.normal = n;
    return true;
  }
  const DVec3 up(0, c.halfSegment + other.halfSegment, 0);
  if (!rayCapsuleFromOutside(other.center - up, other.center + up, c.radius + other.radius, c.center, motion, 1.0,
                             hit))
    return false;
  return glm::dot(hit.normal, motion) < 0;
}

}  // namespace engine::geometry
