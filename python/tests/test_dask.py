"""The Dask recipe of docs/library.md: a Dask DataFrame of locator pairs in
many partitions, answered by zarv.path on a cluster of worker processes,
held to the command's batch answers for the same pairs.

ZARV_DASK_PAIRS sets the number of pairs (2,000,000 without it)."""

import os
import subprocess

import numpy as np
import pandas as pd
import pytest

import zarv

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

COLUMNS = ["distance_km", "bearing_ab", "bearing_ba",
           "long_path_distance_km", "long_path_bearing_ab", "long_path_bearing_ba"]


def random_pairs(n, seed):
    """n pairs of locators, most of six characters, some of two to ten,
    each letter in either case, made by NumPy for speed."""
    gen = np.random.default_rng(seed)
    alphabets = [b"ABCDEFGHIJKLMNOPQR"] * 2 + [b"0123456789"] * 2 + [b"ABCDEFGHIJKLMNOPQRSTUVWX"] * 2 + \
                [b"0123456789"] * 2 + [b"abcdefghijklmnopqrstuvwx"] * 2

    def locators():
        chars = np.stack([np.frombuffer(alpha, np.uint8)[gen.integers(0, len(alpha), n)]
                          for alpha in alphabets], axis=1)
        lower = gen.random((n, 10)) < 0.2
        chars = np.where(lower & (chars >= ord("A")), chars | 0x20, chars)
        lengths = gen.choice([2, 4, 6, 6, 6, 6, 8, 10], n)
        chars[np.arange(10) >= lengths[:, None]] = 0
        return chars.view("S10").ravel().astype("U10").astype(object)

    return locators(), locators()


def answer(part):
    """The recipe: one partition's pairs, answered by zarv.path."""
    return pd.DataFrame(zarv.path(part["a"], part["b"], jobs=1), index=part.index)


def test_dask_dataframe_on_worker_processes(command, tmp_path):
    n = int(os.environ.get("ZARV_DASK_PAIRS", "2000000"))
    a, b = random_pairs(n, 20260622)
    pairs = pd.DataFrame({"a": a, "b": b})
    # A few pairs every earth answers in its own way, and one bad row.
    pairs.iloc[:4] = [["IO91WM", "io91wm"], ["AA", "JR"], ["JJ00AA", "AI09AX"], ["sa00aa", "IO91WM"]]
    frame = dd.from_pandas(pairs, npartitions=16)
    assert frame.npartitions == 16
    meta = pd.DataFrame({k: pd.Series(dtype="float64") for k in COLUMNS})
    with distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster):
        got = frame.map_partitions(answer, meta=meta).compute()
    assert got.index.equals(pairs.index)

    text = tmp_path / "pairs.txt"
    text.write_text("".join(f"{x} {y}\n" for x, y in zip(pairs["a"], pairs["b"])))
    csv = tmp_path / "answers.csv"
    with open(csv, "wb") as out:
        done = subprocess.run([command.path, "--batch", str(text)], stdout=out, check=False)
    assert done.returncode == 1  # the bad row
    want = pd.read_csv(csv, float_precision="round_trip", usecols=COLUMNS + ["error"], dtype={"error": object})
    assert len(want) == n and want["error"].notna().sum() == 1
    for k in COLUMNS:
        np.testing.assert_array_equal(got[k].to_numpy(), want[k].to_numpy(dtype="float64"), err_msg=k)
    assert np.isnan(got.iloc[3]).all() and got.iloc[0]["distance_km"] == 0
