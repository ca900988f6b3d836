#!/usr/bin/env python3
"""Writes a large JSON model description for zym build: N render nodes of
V vertices each (position with part number, normal, uv) and strip-like
triangle lists. Usage: make-description.py OUT.json [N] [V]"""
import json, random, sys
random.seed(1)
nodes = int(sys.argv[2]) if len(sys.argv) > 2 else 24
per = int(sys.argv[3]) if len(sys.argv) > 3 else 45000
rn = []
for k in range(nodes):
    verts = []
    for i in range(per):
        verts.append([round(random.uniform(-100,100),4), round(random.uniform(-100,100),4), round(random.uniform(-100,100),4), 0,
                      round(random.uniform(-1,1),5), round(random.uniform(-1,1),5), round(random.uniform(-1,1),5),
                      round(random.random(),5), round(random.random(),5)])
    idx = []
    for i in range(per - 2):
        idx += [i, i+1, i+2]
    rn.append({"class": "RenderNode", "name": "mesh%d" % k, "material": "paint", "parts": [{"control": "/"}],
               "vertices": verts, "indices": {"values": idx}})
d = {"version": 10, "root": {"name": "big"},
     "materials": [{"id": "paint", "name": "paint", "vertex_format": [4,3,0,0,2]+[0]*21}],
     "tree": {"class": "Node", "name": "top"}, "render_nodes": rn}
with open(sys.argv[1], "w") as f:
    json.dump(d, f)
