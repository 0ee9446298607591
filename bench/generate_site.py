#!/usr/bin/env python3
"""Writes a synthetic web site for the harvesting benchmark.

Pages sit in nested folders; each links to a few other pages and embeds pictures of varied
sizes (some shared between pages), and carries zip and pdf anchors. Everything derives from
the seed, so the same arguments always give the same site. Prints a summary as JSON.
"""
import argparse
import json
import os
import random


def folder_of(index, fanout, levels):
    parts = []
    for level in range(levels):
        parts.append("d%d" % ((index // (fanout ** level)) % fanout))
    return "/".join(parts)


def page_path(index, fanout, levels):
    if index == 0:
        return "index.html"
    return "%s/page%d.html" % (folder_of(index, fanout, levels), index)


def write_file(root, path, size, rng):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as out:
        out.write(rng.randbytes(size))


def make_assets(root, rng, count, prefix, extension, low, high):
    assets = []
    for n in range(count):
        path = "assets/%s%d.%s" % (prefix, n, extension)
        write_file(root, path, rng.randint(low, high), rng)
        assets.append(path)
    return assets


def page_html(index, args, rng, pictures, archives):
    links = rng.sample(range(args.pages), min(args.links, args.pages))
    body = ["<html><head><title>page %d</title></head><body>" % index]
    for target in links:
        body.append('<a href="/%s">page %d</a>' % (page_path(target, args.fanout, args.levels), target))
    for picture in rng.sample(pictures, min(args.pictures_per_page, len(pictures))):
        body.append('<img src="/%s">' % picture)
    for archive in rng.sample(archives, min(args.archives_per_page, len(archives))):
        body.append('<a href="/%s">download</a>' % archive)
    body.append("</body></html>")
    return "\n".join(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("--pages", type=int, default=200)
    parser.add_argument("--fanout", type=int, default=4)
    parser.add_argument("--levels", type=int, default=3)
    parser.add_argument("--links", type=int, default=6)
    parser.add_argument("--pictures", type=int, default=300, help="pictures in the shared pool")
    parser.add_argument("--pictures-per-page", type=int, default=4)
    parser.add_argument("--archives", type=int, default=60)
    parser.add_argument("--archives-per-page", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    pictures = make_assets(args.out, rng, args.pictures, "pic", "jpg", 2 * 1024, 300 * 1024)
    zips = make_assets(args.out, rng, args.archives // 2, "pack", "zip", 50 * 1024, 800 * 1024)
    pdfs = make_assets(args.out, rng, args.archives - len(zips), "doc", "pdf", 20 * 1024, 400 * 1024)
    for index in range(args.pages):
        full = os.path.join(args.out, page_path(index, args.fanout, args.levels))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(page_html(index, args, rng, pictures, zips + pdfs))
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(args.out) for f in fs)
    print(json.dumps({"pages": args.pages, "files": len(pictures) + len(zips) + len(pdfs),
                      "bytes": total}))


if __name__ == "__main__":
    main()
