"""The IARU sphere's kilometres, 111.2 a degree, between two locators'
centres, worked out exactly, for the tests that hold zarv's contest
points and scores to them: a Fraction where the distance is a whole
number of degrees along a meridian, else a Decimal of 70 digits.
"""
import math
from decimal import Decimal as D, getcontext
from fractions import Fraction as F

getcontext().prec = 70
PI = D("3.14159265358979323846264338327950288419716939937510582097494459230781640628620899")
TINY = D(10) ** -72


def sin(x):
    term, total, n, x2 = x, x, 1, x * x
    while abs(term) > TINY:
        term = -term * x2 / ((2 * n) * (2 * n + 1))
        total += term
        n += 1
    return total


def cos(x):
    term, total, n, x2 = D(1), D(1), 1, x * x
    while abs(term) > TINY:
        term = -term * x2 / ((2 * n - 1) * (2 * n))
        total += term
        n += 1
    return total


def asin(s):
    y = D(math.asin(float(s)))
    for _ in range(6):  # Newton's, from the double: 16, 32, 64 digits
        y -= (sin(y) - s) / cos(y)
    return y


def centre(locator):
    """(longitude, latitude) of the centre of a locator's first 4 or 6
    characters, in exact degrees."""
    t = locator.upper()
    lon = F(-180 + 20 * (ord(t[0]) - 65) + 2 * int(t[2]))
    lat = F(-90 + 10 * (ord(t[1]) - 65) + int(t[3]))
    if len(t) >= 6:
        return lon + F(2 * (ord(t[4]) - 65) + 1, 24), lat + F(2 * (ord(t[5]) - 65) + 1, 48)
    return lon + 1, lat + F(1, 2)


def distance(a, b):
    """Kilometres between the two centres."""
    (lon_a, lat_a), (lon_b, lat_b) = centre(a), centre(b)
    dlon = abs(lon_a - lon_b) % 360
    dlon = min(dlon, 360 - dlon)
    if dlon == 0:
        return abs(lat_a - lat_b) * F(1112, 10)
    if dlon == 180:
        return (180 - abs(lat_a + lat_b)) * F(1112, 10)
    rad = PI / 180
    fa, fb, dl = (D(x.numerator) / D(x.denominator) * rad for x in (lat_a, lat_b, dlon))
    h = sin((fb - fa) / 2) ** 2 + cos(fa) * cos(fb) * sin(dl / 2) ** 2
    theta = 2 * asin(h.sqrt()) if h <= D("0.5") else PI - 2 * asin((1 - h).sqrt())
    km = theta / rad * D("111.2")
    gap = abs(km * 2 - (km * 2).to_integral_value())
    assert gap > D(10) ** -50, f"{a} {b} lies at {km}: not decided here"
    return km
