/*
 * Rectangle arithmetic on half-open pixel ranges, for hit tests, clipping and gathering redrawn
 * areas. offset, bound and unite change the rectangle in place and return it, so calls can be
 * chained; copy it first to keep the old one.
 */
#pragma once

#include "platform/gui/CPoint.h"

// A rectangle (left, top, right, bottom); right and bottom lie just outside it.
struct CRect {
    CRect() : left(0), top(0), right(0), bottom(0) {}
    CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }

    CCoord width() const { return right - left; }
    CCoord height() const { return bottom - top; }
    // Reversed edges count as empty too, not only zero width or height.
    bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& offset(CCoord dh, CCoord dv)
    {
        left += dh;
        right += dh;
        top += dv;
        bottom += dv;
        return *this;
    }
    // With left 10 and right 20, h from 10 to 19 is inside and 20 is not.
    bool pointInside(const CPoint& p) const { return p.h >= left && p.h < right && p.v >= top && p.v < bottom; }
    bool rectOverlap(const CRect& other) const
    {
        // The comparisons are strict: rectangles that only share an edge, such as 0 to 10 and 10
        // to 20, do not overlap.
        return !isEmpty() && !other.isEmpty() && left < other.right && other.left < right && top < other.bottom
               && other.top < bottom;
    }
    // The intersection with other; empty when they do not overlap.
    CRect& bound(const CRect& other)
    {
        if (!rectOverlap(other)) {
            *this = CRect();
            return *this;
        }
        left = left > other.left ? left : other.left;
        top = top > other.top ? top : other.top;
        right = right < other.right ? right : other.right;
        bottom = bottom < other.bottom ? bottom : other.bottom;
        return *this;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    CRect& unite(const CRect& other)
    {
        if (other.isEmpty())
            return *this;
        // Without this, a union started from CRect() would stretch to the origin at 0, 0.
        if (isEmpty()) {
            *this = other;
            return *this;
        }
        left = left < other.left ? left : other.left;
        top = top < other.top ? top : other.top;
        right = right > other.right ? right : other.right;
        bottom = bottom > other.bottom ? bottom : other.bottom;
        return *this;
    }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }

    CCoord left;
    CCoord top;
    CCoord right;
    CCoord bottom;
};
