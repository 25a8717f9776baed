#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets (tests/fuzz/*_seeds) from the parameter registry.

Inputs that once crashed a target are kept beside these seeds as they were found (named regression_*);
this script leaves them alone."""
import json
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
REGISTRY = json.loads((ROOT / "resources" / "parameter_registry.json").read_text(encoding="utf-8"))["parameters"]
FUZZ = ROOT / "tests" / "fuzz"


# Byte sequences that are not UTF-8 although a lax decoder takes them for characters: overlong forms
# of each length, encoded surrogates, code points above U+10FFFF, and sequences cut short.
NOT_UTF8 = {
    "overlong_2": b"\xc0\xaf",
    "overlong_3": b"\xe0\x81\xa3",
    "overlong_4": b"\xf0\x80\x81\xa3",
    "surrogate": b"\xed\xa0\x80",
    "above_10ffff": b"\xf4\x90\x80\x80",
    "truncated": b"\xe2\x82",
}


def state_block(xml) -> bytes:
    text = xml if isinstance(xml, bytes) else xml.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def state_xml(preset_id=None, schema=1) -> str:
    params = "".join('<PARAM id="%s" value="%s"/>' % (p["id"], float(p["default"]))
                     for p in REGISTRY if p["scope"] == "P")
    instance = " ".join('%s="%s"' % (p["id"].replace(".", "_"), float(p["default"]))
                        for p in REGISTRY if p["scope"] != "P")
    preset = ' presetId="%s"' % preset_id if preset_id else ""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<QuorSuvel schemaVersion="%d" dspModelVersion="quor-suvel-development-1" presetName="Init" '
            'presetIndex="0"%s><SuvelParameters>%s</SuvelParameters><Instance %s/></QuorSuvel>'
            % (schema, preset, params, instance))


def preset_record() -> dict:
    stored = [p for p in REGISTRY if p["scope"] in ("P", "R") and p["id"] != "global.bypass"]
    return {
        "schemaVersion": 1, "dspModelVersion": "quor-suvel-1", "id": "QS2-XX-01", "presetRevision": 1,
        "name": "Seed Sound", "bank": "Seeds", "bankCode": "XX", "category": "Clean", "focus": "clean",
        "designer": "Seeds", "source": "Factory", "description": "Seed", "tags": ["clean", "reverb"],
        "pickup": "any", "character": {"clean": 80, "warmth": 50, "brightness": 50, "body": 50, "ambience": 20},
        "searchProfile": {k: 0.5 for k in ("gain", "warmth", "brightness", "body", "space", "width", "attack",
                                            "tightness", "sustain", "motion", "shimmer", "dynamics")},
        "profileSource": "design-seed",
        "featureFlags": {k: False for k in ("chorus", "delay", "reverb", "room", "shimmer", "tremolo",
                                            "motion", "mono", "wide")},
        "searchAvailable": True, "availabilityNote": "seed", "visualVariant": 1, "thumbnailRef": "scene.amp.walnut",
        "parameters": {p["id"]: p["default"] for p in stored},
        "authoredOverrides": {}, "resourceRefs": [], "createdAt": "2026-01-01", "version": "seed",
    }


def main():
    states = FUZZ / "state_seeds"
    states.mkdir(parents=True, exist_ok=True)
    (states / "valid").write_bytes(state_block(state_xml()))
    (states / "with_preset_id").write_bytes(state_block(state_xml("QS2-CF-01")))
    (states / "schema_2").write_bytes(state_block(state_xml(schema=2)))
    (states / "not_a_state").write_bytes(b"VC2!\x05\0\0\0<a/>\0")
    # The framework's XML parser loops for ever on this one unless it is refused before parsing.
    (states / "processing_instruction_loop").write_bytes(state_block("<??><l x=\"\"d=\"\"><??>>"))
    valid = state_xml().encode("utf-8")
    for name, form in NOT_UTF8.items():
        # in the preset name, in a parameter id, and at the very end of the text
        text = valid.replace(b'presetName="Init', b'presetName="In' + form * 8 + b"it", 1)
        text = text.replace(b'id="input.trim', b'id="input.' + form + b"trim", 1)
        (states / ("not_utf8_" + name)).write_bytes(state_block(text + form))

    imports = FUZZ / "import_seeds"
    imports.mkdir(parents=True, exist_ok=True)
    record = preset_record()
    (imports / "valid.json").write_text(json.dumps(record, indent=2) + "\n", encoding="utf-8")
    (imports / "single_line.json").write_text(json.dumps(record) + "\n", encoding="utf-8")
    broken = dict(record, tags=["x"] * 49)
    (imports / "too_many_tags.json").write_text(json.dumps(broken) + "\n", encoding="utf-8")
    (imports / "array.json").write_text("[1, 2, {\"a\": [\"b\"]}]\n", encoding="utf-8")
    single_line = json.dumps(record).encode("utf-8")
    for name, form in NOT_UTF8.items():
        text = single_line.replace(b'"Seed Sound"', b'"Seed ' + form + b' Sound"', 1)
        (imports / ("not_utf8_" + name + ".json")).write_bytes(text + b"\n")
    # UTF-16 after its byte-order mark, as Windows editors save "Unicode", with a surrogate pair in the name.
    named = json.dumps(dict(record, name="Seed \u010d\U0001f3b8 Sound"), ensure_ascii=False) + "\n"
    (imports / "utf16_le.json").write_bytes(b"\xff\xfe" + named.encode("utf-16-le"))
    (imports / "utf16_be.json").write_bytes(b"\xfe\xff" + named.encode("utf-16-be"))


if __name__ == "__main__":
    main()
