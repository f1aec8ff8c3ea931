"""Maidenhead locators, distances and bearings, contest points and the
sun's day, as the zarv command computes them, bit for bit.

Every function takes one value or an array-like (a list, a NumPy array, a
pandas Series) and answers in kind. An invalid value raises ValueError; in
an array its row is NaN (or None), or with errors="raise" the first such
row raises ValueError. Arrays are answered on `jobs` threads (None: every
processor this process may use), without the GIL.
"""

import datetime
from typing import Any, Dict, Iterable, Literal, Optional, Tuple, Union, overload

import numpy as np
import numpy.typing as npt
import pandas as pd

__version__: str

Errors = Literal["nan", "raise"]
Earth = Union[Literal["sphere", "wgs84"], str, float]
Rule = Literal["iaru", "truncate", "commenced", "round"]
Length = Literal[2, 4, 6, 8, 10]
Date = Union[datetime.date, str]

# An array-like of texts or numbers: a list, a NumPy array or a Series.
Texts = Union[Iterable[str], "np.ndarray[Any, Any]", "pd.Series[Any]"]
Numbers = Union[Iterable[float], npt.ArrayLike, "pd.Series[Any]"]
# What an array-like is answered with: a Series for a Series, else an array.
Floats = Union[npt.NDArray[np.float64], "pd.Series[float]"]
Objects = Union[npt.NDArray[np.object_], "pd.Series[Any]"]

@overload
def decode(locator: str, *, errors: Errors = "nan", jobs: Optional[int] = None) -> Tuple[float, float]:
    """The centre (latitude, longitude) of a locator of 2 to 10 characters."""
@overload
def decode(locator: Texts, *, errors: Errors = "nan", jobs: Optional[int] = None) -> Tuple[Floats, Floats]: ...

@overload
def encode(latitude: float, longitude: float, length: Length = 6, *, errors: Errors = "nan",
           jobs: Optional[int] = None) -> str:
    """The locator of `length` characters of the cell that holds a position."""
@overload
def encode(latitude: Numbers, longitude: Numbers, length: Length = 6, *, errors: Errors = "nan",
           jobs: Optional[int] = None) -> Objects: ...

@overload
def locate(position: str, length: Length = 6, *, errors: Errors = "nan", jobs: Optional[int] = None) -> str:
    """The locator of a position written as text, as the command's --locate reads it."""
@overload
def locate(position: Texts, length: Length = 6, *, errors: Errors = "nan",
           jobs: Optional[int] = None) -> Objects: ...

@overload
def path(a: str, b: str, earth: Earth = "sphere", *, errors: Errors = "nan",
         jobs: Optional[int] = None) -> Dict[str, float]:
    """The short and long path from a to b: distance_km, bearing_ab, bearing_ba,
    long_path_distance_km, long_path_bearing_ab, long_path_bearing_ba (NaN where
    the command's JSON answer has null)."""
@overload
def path(a: Union[str, Texts], b: Union[str, Texts], earth: Earth = "sphere", *, errors: Errors = "nan",
         jobs: Optional[int] = None) -> Dict[str, Floats]: ...

@overload
def distance(a: str, b: str, earth: Earth = "sphere", *, errors: Errors = "nan",
             jobs: Optional[int] = None) -> float:
    """The short path's distance in km from a to b."""
@overload
def distance(a: Union[str, Texts], b: Union[str, Texts], earth: Earth = "sphere", *, errors: Errors = "nan",
             jobs: Optional[int] = None) -> Floats: ...

@overload
def points(a: str, b: str, rule: Rule = "iaru", multiplier: int = 1, *, errors: Errors = "nan",
           jobs: Optional[int] = None) -> int:
    """The contest points of a contact, by the rule, times the band multiplier."""
@overload
def points(a: Union[str, Texts], b: Union[str, Texts], rule: Rule = "iaru", multiplier: int = 1, *,
           errors: Errors = "nan", jobs: Optional[int] = None) -> Floats: ...

@overload
def sun(locator: str, date: Date, *, errors: Errors = "nan", jobs: Optional[int] = None) -> Dict[str, Any]:
    """The sun's day: state, dawn, sunrise, noon, sunset, dusk (ISO texts or
    None) and max_altitude."""

@overload
def sun(locator: Union[str, Texts], date: Union[Date, Iterable[Date]], *, errors: Errors = "nan",
        jobs: Optional[int] = None) -> Dict[str, Any]: ...