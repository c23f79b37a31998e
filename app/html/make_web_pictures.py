#!/usr/bin/python3
"""Draws the web interface's pictures into app/html/htdocs: the logo of the menu's top
cell, the icon named in the device-management block and the browser's favicon. Run once
after changing the drawing; the pictures are kept in the repository."""
import os
import sys

from PIL import Image, ImageDraw

NAVY = (41, 66, 112)
WHITE = (255, 255, 255)
GREY = (192, 192, 192)


def mark(draw, x, y, size):
    """Three rising bars in a rounded square: the unit's mark."""
    draw.rounded_rectangle([x, y, x + size - 1, y + size - 1], radius=size // 5, fill=NAVY)
    bar = max(1, size // 7)
    for i, height in enumerate((0.35, 0.55, 0.75)):
        left = x + bar + i * 2 * bar
        draw.rectangle([left, y + size - bar - int(size * height), left + bar - 1, y + size - bar - 1],
                       fill=WHITE)


def logo():
    picture = Image.new("RGB", (158, 37), WHITE)
    draw = ImageDraw.Draw(picture)
    mark(draw, 2, 2, 33)
    # The default bitmap font, drawn at twice its size.
    word = Image.new("RGB", (56, 12), WHITE)
    ImageDraw.Draw(word).text((1, 0), "ORVANE", fill=NAVY)
    picture.paste(word.resize((112, 24), Image.NEAREST), (40, 5))
    draw.line([44, 31, 150, 31], fill=GREY, width=2)
    return picture


def icon(size):
    picture = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    mark(ImageDraw.Draw(picture), 0, 0, size)
    return picture


def main(top):
    images = os.path.join(top, "images")
    os.makedirs(images, exist_ok=True)
    logo().save(os.path.join(images, "r7logo.png"), optimize=True)
    icon(64).save(os.path.join(images, "orvane.png"), optimize=True)
    icon(32).save(os.path.join(top, "favicon.ico"), sizes=[(16, 16), (32, 32)])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "htdocs"))
