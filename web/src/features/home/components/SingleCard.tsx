import type { IconComponent } from "@/assets/icons";
import { AccentCardIllustrator } from "@/assets/illustrations";
import { Icon } from "@/components";

export interface SingleCardProps {
  name: string;
  count?: number;
  icon: IconComponent;
}

/** One home counter: "Total", its name, and the count in a pill at the bottom. */
export function SingleCard({ name, count, icon }: SingleCardProps) {
  return (
    <div
      className="relative flex h-[10rem] flex-col justify-between overflow-hidden rounded-[1rem] border-2 border-cape-100 bg-white p-[1rem]"
      data-testid="home-counter"
    >
      <AccentCardIllustrator className="pointer-events-none absolute top-0 right-0 h-full w-auto" />
      <div className="relative flex flex-col">
        <span className="text-[1rem] text-cape-500">Total</span>
        <span className="text-[1.25rem] font-semibold">{name}</span>
      </div>
      <div className="relative flex w-fit items-center gap-[0.5rem] rounded-full bg-bondi/10 px-[1rem] py-[0.5rem]">
        <Icon as={icon} className="size-[1.25rem]" pathclassname="fill-bondi" />
        <span className="text-[1.75rem] leading-none font-semibold text-bondi">{count ?? 0}</span>
      </div>
    </div>
  );
}
