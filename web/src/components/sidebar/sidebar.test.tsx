import { describe, expect, it } from "vitest";
import { CONTACT_CONSTANT, supportChatUrl } from "./contact";
import { isEntryActive, SIDEBAR_GROUPS } from "./entries";

const entry = (label: string) => SIDEBAR_GROUPS.flatMap((g) => g.entries).find((e) => e.label === label)!;

describe("sidebar entries", () => {
  it.each([
    ["/dashboard", "Home", true],
    ["/dashboard/", "Home", true],
    ["/dashboard/kelas", "Home", false],
    ["/dashboard/kelas", "Kelas", true],
    ["/dashboard/pembelajaran/k1/new", "Lumevo", true],
    ["/dashboard/pembelajaran/k1/new", "Home", false],
    ["/dashboard/pembelajaranx", "Lumevo", false],
    ["/dashboard/modul-ajar/k1/m1", "Modul Ajar", true],
  ])("on %s, %s active is %s", (path, label, active) => {
    expect(isEntryActive(entry(label), path)).toBe(active);
  });

  it("only the whiteboard and the guide ask for the full content area; Lumevo is red", () => {
    const all = SIDEBAR_GROUPS.flatMap((g) => g.entries);
    expect(all.filter((e) => e.full).map((e) => e.label)).toEqual(["Digiboard", "Panduan"]);
    expect(all.filter((e) => e.tone === "red").map((e) => e.label)).toEqual(["Lumevo"]);
    expect(SIDEBAR_GROUPS.map((g) => g.caption)).toEqual(["MENU UTAMA", "LAIN-LAIN"]);
  });
});

describe("support chat link", () => {
  it("carries the five template lines in its text parameter", () => {
    const url = new URL(supportChatUrl());
    expect(url.protocol).toBe("https:");
    expect(url.pathname).toBe(`/${CONTACT_CONSTANT.CONTACT_WHATSAPP_NUMBER}`);
    expect(url.searchParams.get("text")).toBe(
      "HALO NORAVEL! \nPerkenalkan saya, \nNama : \nNama Sekolah : \nKendala yang ditemui : \n",
    );
  });
});
