import { Card } from "@/components/common/Card";
import { SectionTitle } from "@/components/section-title/SectionTitle";
import { MateriIllustrator } from "@/assets/illustrations";

/** Placeholder of a page whose screen is not in place yet. */
export function EmptyScreen({ breadcrumbs, title }: { breadcrumbs: string[]; title: string }) {
  return (
    <div className="flex flex-col gap-[2rem] pb-[2rem]">
      <SectionTitle breadcrumbs={breadcrumbs} title={title} />
      <Card className="flex flex-col items-center justify-center gap-[1rem] px-[2rem] py-[4rem] text-center">
        <MateriIllustrator className="h-[12rem] w-auto" />
        <p className="text-[1.5rem] font-semibold text-cape-800">Halaman ini sedang disiapkan</p>
        <p className="max-w-[32rem] text-[1.125rem] text-cape-500">Fitur {title} akan tersedia di versi berikutnya.</p>
      </Card>
    </div>
  );
}

export function NotFound() {
  return (
    <div className="p-[2rem]">
      <Card className="flex flex-col items-center gap-[0.75rem] px-[2rem] py-[4rem] text-center">
        <p className="text-[1.5rem] font-semibold text-cape-800">Halaman tidak ditemukan</p>
        <p className="text-[1.125rem] text-cape-500">Pilih menu di samping untuk melanjutkan.</p>
      </Card>
    </div>
  );
}
